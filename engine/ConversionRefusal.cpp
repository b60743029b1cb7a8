#include "ConversionRefusal.h"

#include <cstdio>

#include "UserText.h"
#include "Wtf8.h"

namespace quennow {
namespace {

// Where the line holding s[n] starts, and how many lines end before it.
std::size_t LineStart(const char* s, std::size_t n, std::size_t& line) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (s[i] == '\n') {
      ++line;
      start = i + 1;
    }
  }
  return start;
}

}  // namespace

TextPosition PositionAfterUtf8(const char* s, std::size_t n) {
  TextPosition p;
  for (std::size_t i = LineStart(s, n, p.line); i < n; ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++p.column;
  }
  return p;
}

TextPosition PositionAfterAnsi(const AnsiLeadByteSet& leadBytes, const char* s, std::size_t n) {
  TextPosition p;
  std::size_t i = LineStart(s, n, p.line);
  // A line feed is never the second byte of a character of an ASCII-based
  // page, so each line starts on a character.
  while (i < n) {
    i += leadBytes.Contains(static_cast<unsigned char>(s[i])) ? 2 : 1;
    ++p.column;
  }
  return p;
}

TextPosition PositionAfterUtf16(const char* s, std::size_t n) {
  TextPosition p;
  std::size_t start = 0;
  for (std::size_t i = 0; i + 1 < n; i += 2) {
    if (s[i] == '\n' && s[i + 1] == 0) {
      ++p.line;
      start = i + 2;
    }
  }
  for (std::size_t i = start; i + 1 < n; i += 2) {
    const auto high = static_cast<unsigned char>(s[i + 1]);
    if (high < 0xDC || high > 0xDF) ++p.column;  // the second half of a pair is no new character
  }
  return p;
}

std::string AtPosition(TextPosition position) {
  return "at line " + std::to_string(position.line) + ", column " + std::to_string(position.column);
}

std::string HexBytes(const char* s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(static_cast<unsigned char>(s[i])));
    if (i != 0) out += ' ';
    out += hex;
  }
  return out;
}

std::string NamedCharacter(char32_t c) {
  // Controls and surrogate halves have nothing to show.
  const bool visible = c >= 0x20 && !(c >= 0x7F && c < 0xA0) && !(c >= 0xD800 && c <= 0xDFFF);
  std::string name = CharacterName(c);
  if (visible) {
    name += " \"";
    AppendUtf8(name, c);
    name += '"';
  }
  return name;
}

}  // namespace quennow
