#include "Utf16Text.h"

#include "AnsiConversion.h"
#include "ConversionRefusal.h"
#include "Failure.h"
#include "UserText.h"
#include "Utf8Form.h"
#include "Wtf8.h"

namespace quennow {
namespace {

char16_t UnitAt(const char* text, std::size_t i) {
  return static_cast<char16_t>(static_cast<unsigned char>(text[2 * i]) |
                               static_cast<unsigned char>(text[2 * i + 1]) << 8);
}

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Walks text[0..size) a character at a time: visit(unit-or-code point,
// first unit index, units taken). A half without its partner, or an odd
// byte at the end, is refused with its position, counted on from `start`.
// Unless `last`, the text goes on behind `size`: the walk stops in front of
// the last whole unit (which may pair with the next), and returns the units
// it took.
template <typename Visit>
std::size_t ForEachCharacter(const char* text, std::size_t size, bool last, TextPosition start, Visit visit) {
  const std::size_t units = size / 2;
  const std::size_t limit = last ? units : (units > 0 ? units - 1 : 0);
  std::size_t i = 0;
  while (i < limit) {
    const char16_t u = UnitAt(text, i);
    if (IsHigh(u) && i + 1 < units && IsLow(UnitAt(text, i + 1))) {
      const char32_t c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (UnitAt(text, i + 1) - 0xDC00);
      visit(c, i, 2);
      i += 2;
      continue;
    }
    if (IsHigh(u) || IsLow(u)) {
      throw ConversionRefused(CharacterName(u) + " " + AtPosition(Continued(start, PositionAfterUtf16(text, 2 * i))) +
                              " is half of a surrogate pair");
    }
    visit(static_cast<char32_t>(u), i, 1);
    ++i;
  }
  if (last && size % 2 != 0) {
    throw ConversionRefused("byte " + HexBytes(text + size - 1, 1) + " " +
                            AtPosition(Continued(start, PositionAfterUtf16(text, size - 1))) +
                            " is half of a UTF-16 unit");
  }
  return i;
}

void AppendUtf16AsUtf8(const char* text, std::size_t size, bool last, TextPosition start, ByteText& out,
                       std::size_t* units) {
  *units = ForEachCharacter(text, size, last, start,
                            [&](char32_t c, std::size_t, std::size_t) { AppendUtf8(out, c); });
}

void AppendUtf16AsAnsi(const AnsiCodePage& page, const char* text, std::size_t size, bool last, TextPosition start,
                       ByteText& out, std::size_t* units) {
  const CodePageTables& t = page.Tables();
  *units = ForEachCharacter(text, size, last, start, [&](char32_t c, std::size_t first, std::size_t taken) {
    const auto refuse = [&] {
      throw ConversionRefused(NamedCharacter(c) + " " +
                              AtPosition(Continued(start, PositionAfterUtf16(text, 2 * first))) +
                              " has no form in it");
    };
    if (taken == 1) {
      const EncodeStep& step = t.encode[c];
      if (!step.mapped) refuse();
      char bytes[4];
      out.append(bytes, step.WriteTo(bytes));
      return;
    }
    const char16_t pair[2] = {UnitAt(text, first), UnitAt(text, first + 1)};
    ByteText bytes;
    char32_t missing = 0;
    if (!page.EncodeExactly(std::u16string_view(pair, 2), bytes, missing)) refuse();
    out += bytes;
  });
}

}  // namespace

ByteText AnsiTextToUtf16Le(const AnsiCodePage& page, const ByteText& text) {
  // The page's characters are units of the plane, a lone surrogate half
  // included, or on GB18030 code points beyond it (four-byte forms): WTF-8.
  const auto units = Utf16FromUtf8(AnsiTextToUtf8(page, text), LoneSurrogates::Allowed);
  if (!units) throw Failure("Code page converter failed: a character has no UTF-16 form");
  ByteText out;
  out.reserve(units->size() * 2);
  for (const char16_t unit : *units) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  }
  return out;
}

ByteText Utf16LeToUtf8(const ByteText& text) {
  ByteText out;
  out.reserve(text.size() / 2 * 3);
  std::size_t units = 0;
  AppendUtf16AsUtf8(text.data(), text.size(), true, TextPosition{}, out, &units);
  CheckTextLength(out.size());
  return out;
}

ByteText Utf16LeToAnsi(const AnsiCodePage& page, const ByteText& text) {
  ByteText out;
  out.reserve(text.size());
  std::size_t units = 0;
  AppendUtf16AsAnsi(page, text.data(), text.size(), true, TextPosition{}, out, &units);
  return out;
}

std::size_t Utf16LePieceToUtf8(const char* piece, std::size_t n, bool last, TextPosition start, ByteText& out) {
  out.clear();
  std::size_t units = 0;
  AppendUtf16AsUtf8(piece, n, last, start, out, &units);
  return last ? n : 2 * units;
}

std::size_t Utf16LePieceToAnsi(const AnsiCodePage& page, const char* piece, std::size_t n, bool last,
                               TextPosition start, ByteText& out) {
  out.clear();
  std::size_t units = 0;
  AppendUtf16AsAnsi(page, piece, n, last, start, out, &units);
  return last ? n : 2 * units;
}

}  // namespace quennow
