#pragma once
// Whether text taken for code-page text holds UTF-8 too. The first bytes of
// a file decide how it is read; a file whose start is GBK (a GBK line, or a
// few bad bytes, in front of UTF-8) or that has a UTF-8 line later on would
// be converted into wrong characters there. This looks through the whole
// text, as fast as it is read, for what GBK text does not hold: a run of
// UTF-8 CJK characters.

#include <cstddef>
#include <cstdint>

#include "VectorForm.h"

namespace quennow {

class Utf8RunCheck {
 public:
  // This many three-byte forms led by E3..E9 (CJK punctuation, kana, CJK
  // characters), with nothing between them but ASCII and other well-formed
  // UTF-8 characters. In GBK text such a form is a character, the next one's
  // first byte and half of a third, and a run of them as long as this never
  // turned up in real text (quennow-real-text measures the longest).
  static constexpr std::size_t kRun = 4;

  Utf8RunCheck();

  // The pieces of the text in order, cut anywhere.
  void Feed(const char* s, std::size_t n);
  // After the last piece.
  void Finish();
  // A run of kRun was found; where the form that made it kRun long starts
  // in the text (a run may begin with a form or two that the code-page text
  // in front of it happens to hold).
  bool Found() const { return found_; }
  std::size_t FoundAt() const { return foundAt_; }
  // The longest run seen (kRun once one is found; for measurements).
  std::size_t Longest() const { return longest_; }

  // For tests: pass over blocks outside a run with `form`'s instructions
  // (the processor's fastest by default), or decide every block byte by
  // byte, as the quick pass must agree with.
  void QuickPassWith(VectorForm form);
  void DecideAllBlocks() { quietBlocks_ = nullptr; }

 private:
  static constexpr std::size_t kBlock = 64;
  // A block is looked at with this many bytes after it (NUL behind the end):
  // a form's continuation bytes, and what follows a form near its end.
  static constexpr std::size_t kAhead = 8;

  struct Masks {
    std::uint64_t nonAscii = 0, continuation = 0, threeByteLead = 0, counted = 0;
  };
  static Masks MasksOf(const unsigned char* block);
  void Blocks(const unsigned char* text, std::size_t blocks);
  void Decide(const Masks& block, std::uint64_t nextContinuation);

  unsigned char tail_[kBlock + kAhead] = {};  // bytes of a block and those after it not yet whole
  std::size_t tailLength_ = 0;
  std::size_t (*quietBlocks_)(const unsigned char* text, std::size_t blocks, bool& forms);
  std::uint64_t coveredIn_ = 0;  // bits of the block that a form in the block before covers
  std::size_t blockAt_ = 0;      // where the block being decided starts in the text
  std::size_t run_ = 0;
  std::size_t longest_ = 0;
  bool found_ = false;
  std::size_t foundAt_ = 0;
};

}  // namespace quennow
