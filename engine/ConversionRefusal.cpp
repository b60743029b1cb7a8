#include "ConversionRefusal.h"

#include <cstdio>

#include "UserText.h"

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

std::string Utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string NamedCharacter(char32_t c) {
  // Controls and surrogate halves have nothing to show.
  const bool visible = c >= 0x20 && !(c >= 0x7F && c < 0xA0) && !(c >= 0xD800 && c <= 0xDFFF);
  std::string name = CharacterName(c);
  if (visible) name += " \"" + Utf8Of(c) + "\"";
  return name;
}

}  // namespace quennow
