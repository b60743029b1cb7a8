#pragma once
// A code page of the "ANSI" kind (single- or double-byte, or GB18030, which
// adds four-byte characters: FourByteForm.h), its lead bytes, and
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
#include <optional>
#include <string>
#include <string_view>

#include "ByteText.h"
#include "CodePageConverter.h"
#include "FourByteForm.h"
#include "LookupTable.h"

namespace quennow {

// The byte values that begin a double-byte character; empty for single-byte
// pages. On GB18030 (FourByteForms) a lead byte followed by a digit (30..39)
// begins a four-byte character instead.
class AnsiLeadByteSet {
 public:
  bool Contains(unsigned char b) const { return flags_[b]; }
  void Add(unsigned char b) { flags_[b] = true; }
  bool Empty() const;
  bool FourByteForms() const { return fourByteForms_; }
  void SetFourByteForms() { fourByteForms_ = true; }

  // The bytes of the character that begins at s[0], of `left` >= 1 bytes
  // from there: 1, 2, or 4 for a lead byte and a digit (whether or not the
  // rest follows: the two bytes are no shorter character). Looks at s[1]
  // only for a lead byte, and only where left >= 2; a lead byte at the end
  // is a character of its own. May exceed `left`.
  std::size_t CharacterLength(const unsigned char* s, std::size_t left) const {
    if (!flags_[s[0]] || left < 2) return 1;
    return fourByteForms_ && IsFourByteDigit(s[1]) ? 4 : 2;
  }
  // The same where more bytes may follow the `left` ones: a lead byte last
  // begins a character of two or more bytes.
  std::size_t CharacterLengthGoingOn(const unsigned char* s, std::size_t left) const {
    return left == 1 && flags_[s[0]] ? 2 : CharacterLength(s, left);
  }

 private:
  std::array<bool, 256> flags_{};
  bool fourByteForms_ = false;
};

// How the converter decodes the sequence starting at one position: the bytes
// it consumes there, and the UTF-8 form (by this program's table) of the
// UTF-16 unit it produces for them. Four bytes, so that the tables stay in
// the processor's near caches and one move writes the UTF-8 form.
struct DecodeStep {
  static constexpr std::uint8_t kNoCharacter = 0x80;
  // Four bytes that are no character (GB18030): the walk stops there, or
  // steps over all four.
  static constexpr std::uint8_t kNoFourByteCharacter = kNoCharacter | 4 << 4;
  // The pair entry of a lead byte and a digit on GB18030: a four-byte
  // character begins (no character as a pair, so that the vector loops
  // leave it to the scalar walk).
  static constexpr std::uint8_t kFourByteStart = kNoFourByteCharacter;
  // The pair entry of two bytes that read as a character beyond U+FFFF
  // (GB18030's FE 51 is U+20087): its UTF-8 form needs four bytes, so
  // `utf8` holds the code point less 0x10000, low byte first, and the walk
  // writes the form (no character as a pair, for the vector loops as above).
  static constexpr std::uint8_t kSupplementaryPair = kNoCharacter | 2 << 4 | 4;

  char utf8[3] = {};
  // kNoCharacter when the bytes are no character of the page (the converter
  // substitutes for them) | bytes consumed << 4 | UTF-8 length
  std::uint8_t lengths = 0;

  unsigned Consumed() const { return (lengths >> 4) & 0x7; }
  // The code point of a kSupplementaryPair entry.
  char32_t Supplementary() const {
    return 0x10000 + (static_cast<char32_t>(static_cast<std::uint8_t>(utf8[0])) |
                      static_cast<char32_t>(static_cast<std::uint8_t>(utf8[1])) << 8 |
                      static_cast<char32_t>(static_cast<std::uint8_t>(utf8[2])) << 16);
  }
  unsigned Utf8Length() const { return lengths & 0x0F; }
  bool NoCharacter() const { return (lengths & kNoCharacter) != 0; }
};

// What the converter writes for one UTF-16 unit (outside the surrogates).
struct EncodeStep {
  std::uint8_t length = 0;  // 1, 2, or 4 for a four-byte form (GB18030)
  bool mapped = false;      // false where the page lacks the character and "?" stands in
  // The bytes; for a four-byte form its number (FourByteForm.h), low byte first.
  char bytes[2] = {};

  // Writes the bytes to `out` (room for four); returns how many.
  std::size_t WriteTo(char* out) const;
};

inline std::size_t EncodeStep::WriteTo(char* out) const {
  if (length == 4) [[unlikely]] {
    const auto low = static_cast<std::uint8_t>(bytes[0]);
    const auto high = static_cast<std::uint8_t>(bytes[1]);
    FourByteFormOf(low | static_cast<std::uint32_t>(high) << 8, out);
    return 4;
  }
  out[0] = bytes[0];
  if (length == 2) out[1] = bytes[1];
  return length;
}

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
  LookupTable<DecodeStep> pairs;
  // GB18030: the decoding of the four-byte forms numbered below
  // kFourByteBmpCount (consumed is 4); empty on other pages.
  LookupTable<DecodeStep> fourBytes;
  // For every unit; surrogate halves have length 0 (a pair goes to EncodeExactly).
  LookupTable<EncodeStep> encode;
};

class AnsiCodePage {
 public:
  // Opens the system's converter for the page (on Linux ICU's
  // "windows-<number>", "windows-936-2000" for 936, the unambiguous name of
  // Microsoft's table, and "gb18030" for 54936). Throws Failure when the
  // system lacks it or it needs more than two bytes for a character (but
  // for GB18030's four-byte forms).
  //
  // The pages built into the program (TableImage.h: 936, 54936 and 950 on
  // Linux) take their tables from there, and open the converter only when
  // a character must be asked of it (EncodeExactly), so an unknown page
  // still fails here, a built-in one never does.
  static AnsiCodePage Open(int number);
  // Open, but with the tables built from the system's converter even for a
  // built-in page: what the built-in tables are made from and compared with.
  static AnsiCodePage OpenFromConverter(int number);
  // Whether the tables came built into the program.
  bool BuiltIn() const { return state_->builtIn; }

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
    CodePageTables tables;
    bool builtIn = false;
    std::once_flag built;
    std::mutex converterMutex;  // the converter serves one thread at a time
    std::optional<CodePageConverter> converter;  // opened on first need where the tables are built in
    // The converter, opened if need be; under converterMutex.
    CodePageConverter& Converter();
  };
  static AnsiCodePage OpenWith(int number, bool builtInTables);
  explicit AnsiCodePage(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// The code page a user names by its number: digits only, 1 to 65535 (the
// system numbers its pages in 16 bits); nothing for anything else. Whether
// the system has that page, Open says.
std::optional<int> ParseCodePageNumber(std::string_view text);

// GB18030 (code page 54936), opened once; null where the system lacks it.
const AnsiCodePage* Gb18030Page();

}  // namespace quennow
