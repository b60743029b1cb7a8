#pragma once
// What the exact conversions raise when a text cannot be carried whole into
// the other encoding, and the pieces of its message: which character or
// bytes, and at which line and column. The conversion does not know the
// file; the caller adds its name (see ExportText).

#include <cstddef>
#include <stdexcept>
#include <string>

#include "AnsiCodePage.h"

namespace quennow {

class ConversionRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// 1-based line and column (in characters) of the character that follows a
// text. Lines end at LF, at CR LF and at CR alone.
struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 1;
  // The text ended with CR: an LF right behind it ends no further line.
  bool afterCr = false;
  // The text began with LF: behind a CR, that LF ended no line.
  bool leadingLf = false;
};

// The position behind n bytes of UTF-8 / code-page text / UTF-16LE bytes.
TextPosition PositionAfterUtf8(const char* s, std::size_t n);
TextPosition PositionAfterAnsi(const AnsiLeadByteSet& leadBytes, const char* s, std::size_t n);
TextPosition PositionAfterUtf16(const char* s, std::size_t n);

// The position `within` a text that follows a text ending at `before`:
// how a position found in one piece of a streamed text becomes one in the
// whole. Each piece must start on a character.
TextPosition Continued(TextPosition before, TextPosition within);

// The position behind a piece of UTF-8 / code-page / UTF-16LE text that
// starts on a character at `before`: as PositionAfter... over the text up to
// the end of the piece, looking only at the piece, and at its line feeds
// many bytes at a time.
TextPosition AdvanceUtf8(TextPosition before, const char* s, std::size_t n);
TextPosition AdvanceAnsi(TextPosition before, const AnsiLeadByteSet& leadBytes, const char* s, std::size_t n);
TextPosition AdvanceUtf16(TextPosition before, const char* s, std::size_t n);

// "at line 3, column 7"
std::string AtPosition(TextPosition position);

// "81 30": bytes in hexadecimal, for messages.
std::string HexBytes(const char* s, std::size_t n);

// U+0E01 "ก": the code point, and the character itself where it is visible
// (never a control, a direction mark or another invisible one).
std::string NamedCharacter(char32_t c);

}  // namespace quennow
