#pragma once
// Whether text taken for code-page text holds UTF-8 too. The first bytes of
// a file decide how it is read; a file whose start is GBK (a GBK line, or a
// few bad bytes, in front of UTF-8) or that has a UTF-8 line later on would
// be converted into wrong characters there. This looks through the whole
// text, as fast as it is read, for what GBK text does not hold: a run of
// UTF-8 CJK characters, or a short line that is UTF-8 through and through.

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

  // A line whose bytes beyond ASCII are all marks of UTF-8, whole: the
  // forms above, full-width forms (EF BC xx, EF BD xx: ，。（）) and no-break
  // spaces (C2 A0); with a no-break space, or a form and this many marks in
  // all. Read as GBK those are rare characters (锛 for EF BC, 聽 for C2 A0),
  // and a line of GBK text that reads so never turned up in real text
  // (quennow-real-text counts the GBK files with one; of Jieba's 349,041
  // words in GBK, one a line, one reads as two forms with a Greek letter
  // between, which other characters on the line rule out). It catches the
  // UTF-8 lines too short for a run: `# 注释`, a heading of two characters,
  // a line indented with no-break spaces.
  static constexpr std::size_t kLineMarks = 2;

  Utf8RunCheck();

  // The pieces of the text in order, cut anywhere.
  void Feed(const char* s, std::size_t n);
  // After the last piece.
  void Finish();
  // A run of kRun or such a line was found; where the form that made the
  // run kRun long starts in the text (a run may begin with a form or two
  // that the code-page text in front of it happens to hold), or where the
  // line starts; whichever ends first in the text.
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
    std::uint64_t nonAscii = 0, continuation = 0, threeByteLead = 0, counted = 0, newline = 0;
  };
  static Masks MasksOf(const unsigned char* block);
  void Blocks(const unsigned char* text, std::size_t blocks);
  void Decide(const unsigned char* block, const Masks& masks, std::uint64_t nextContinuation);
  // What the line so far holds: the whole characters at `bits` of `block`
  // (not the forms a run counts), or at `character`.
  void CountOnLine(const unsigned char* block, std::uint64_t bits);
  void CountOnLine(const unsigned char* character, int length);
  // The line ends at `at` (a line feed, or the end of the text).
  void EndLine(std::size_t at);
  // The line state through blocks the quick pass passed over.
  void AfterQuietBlocks(const unsigned char* from, const unsigned char* to, std::uint64_t coveredAtStart);
  // Reads the line on from `from` up to its line feed or `to`, whichever
  // comes first, and returns where it stopped.
  const unsigned char* ReadLine(const unsigned char* from, const unsigned char* to);

  unsigned char tail_[kBlock + kAhead] = {};  // bytes of a block and those after it not yet whole
  std::size_t tailLength_ = 0;
  std::size_t (*quietBlocks_)(const unsigned char* text, std::size_t blocks, bool& forms);
  std::uint64_t coveredIn_ = 0;  // bits of the block that a form in the block before covers
  std::size_t blockAt_ = 0;      // where the block being decided starts in the text
  std::size_t run_ = 0;
  // The line being read: where it starts, whether every byte beyond ASCII
  // so far is part of a mark, and how many of each.
  std::size_t lineStart_ = 0;
  bool lineClean_ = true;
  std::size_t lineForms_ = 0, lineFullWidth_ = 0, lineNoBreakSpaces_ = 0;
  std::size_t longest_ = 0;
  bool found_ = false;
  std::size_t foundAt_ = 0;
};

}  // namespace quennow
