#pragma once
// A code page of the "ANSI" kind (single- or double-byte), its lead bytes, and
// lookup tables built once from the system's converter (CodePageConverter.h:
// ICU on Linux, the Win32 API on Windows) so that conversions need no
// converter call per character. The converter stays the authority: every
// table entry is what it gives for that byte sequence or unit, and the few
// inputs the tables cannot answer (UTF-16 surrogate halves) go to it directly.
//
// The code page is a value: several can live side by side in one process.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "ByteText.h"
#include "CodePageConverter.h"

namespace quennow {

// The byte values that begin a double-byte character; empty for single-byte pages.
class AnsiLeadByteSet {
 public:
  bool Contains(unsigned char b) const { return flags_[b]; }
  void Add(unsigned char b) { flags_[b] = true; }
  bool Empty() const;

 private:
  std::array<bool, 256> flags_{};
};

// How the converter decodes the sequence starting at one position: the bytes
// it consumes there, and the UTF-8 form (by this program's table) of the
// UTF-16 unit it produces for them. Four bytes, so that the tables stay in
// the processor's near caches and one move writes the UTF-8 form.
struct DecodeStep {
  static constexpr std::uint8_t kNoCharacter = 0x80;

  char utf8[3] = {};
  // kNoCharacter when the bytes are no character of the page (the converter
  // substitutes for them) | bytes consumed << 4 | UTF-8 length
  std::uint8_t lengths = 0;

  unsigned Consumed() const { return (lengths >> 4) & 0x7; }
  unsigned Utf8Length() const { return lengths & 0x0F; }
  bool NoCharacter() const { return (lengths & kNoCharacter) != 0; }
};

// What the converter writes for one UTF-16 unit (outside the surrogates).
struct EncodeStep {
  std::uint8_t length = 0;  // 1 or 2
  bool mapped = false;      // false where the page lacks the character and "?" stands in
  char bytes[2] = {};
};
// The vector loops gather these as 32-bit words: length, mapped, bytes.
static_assert(sizeof(EncodeStep) == 4 && offsetof(EncodeStep, mapped) == 1 && offsetof(EncodeStep, bytes) == 2);
static_assert(sizeof(DecodeStep) == 4 && offsetof(DecodeStep, lengths) == 3);

// Everything the conversions look up, built once per code page from the converter.
struct CodePageTables {
  int number = 0;
  std::string converterName;
  AnsiLeadByteSet leadBytes;
  bool asciiIsIdentity = false;
  // For a byte that is not a lead byte: its decoding (consumed is 1).
  std::array<DecodeStep, 256> single{};
  // For a lead byte at the text's end: its decoding (consumed is 1).
  std::array<DecodeStep, 256> leadAtEnd{};
  // For a lead byte L followed by T: pairs[leadIndex[L] * 256 + T]. consumed
  // is 2, or 1 where the converter takes L alone and starts anew at T.
  std::array<std::uint8_t, 256> leadIndex{};
  // Whether the lead bytes are exactly firstLead..lastLead, so that a pair's
  // entry is at (L - firstLead) * 256 + T: the vector loops compute it
  // instead of looking up leadIndex.
  bool leadsInOneRange = false;
  std::uint8_t firstLead = 0;
  std::uint8_t lastLead = 0;
  std::unique_ptr<DecodeStep[]> pairs;
  // For every unit; surrogate halves have length 0 (a pair goes to EncodeExactly).
  std::unique_ptr<EncodeStep[]> encode;
};

class AnsiCodePage {
 public:
  // Opens the system's converter for the page (on Linux ICU's
  // "windows-<number>", "windows-936-2000" for 936, the unambiguous name of
  // Microsoft's table). Throws Failure when the system lacks it or it needs
  // more than two bytes for a character.
  static AnsiCodePage Open(int number);

  int Number() const { return state_->tables.number; }
  const std::string& ConverterName() const { return state_->tables.converterName; }
  const AnsiLeadByteSet& LeadBytes() const { return state_->tables.leadBytes; }
  // The conversion tables; built on first use, safely from any thread.
  const CodePageTables& Tables() const;

  // Encodes units exactly: returns false, with the first character the page
  // lacks in `missing`, instead of substituting. A character that the
  // converter turns into no bytes at all (U+200B and other invisible ones)
  // counts as lacking: it would vanish without a trace.
  bool EncodeExactly(std::u16string_view units, ByteText& out, char32_t& missing) const;

 private:
  struct State {
    explicit State(CodePageConverter c) : converter(std::move(c)) {}
    CodePageTables tables;
    std::once_flag built;
    std::mutex converterMutex;  // the converter serves one thread at a time
    CodePageConverter converter;
  };
  explicit AnsiCodePage(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace quennow
