/*
 * Converts UTF-16LE text to UTF-8 or code-page bytes, and code-page bytes to UTF-16LE. Both ways
 * out of UTF-16 share one walk, which joins surrogate pairs and throws on broken input, so their
 * callbacks see whole characters only. The way in passes through UTF-8. Each result is built in a
 * local buffer, so a refusal hands the caller no partial text.
 */
#include "Utf16Text.h"

#include "AnsiConversion.h"
#include "ConversionRefusal.h"
#include "UserText.h"
#include "Utf8Form.h"
#include "Wtf8.h"

namespace quennow {
namespace {

// `i` counts units, not bytes, and must be below size / 2. The unsigned casts keep a byte of 0x80
// or above from sign-extending into the other half.
char16_t UnitAt(const ByteText& text, std::size_t i) {
  return static_cast<char16_t>(static_cast<unsigned char>(text[2 * i]) |
                               static_cast<unsigned char>(text[2 * i + 1]) << 8);
}

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Walks the text a character at a time: visit(unit-or-code point, first
// unit index, units taken). A half without its partner, or an odd byte at
// the end, is refused with its position.
template <typename Visit>
void ForEachCharacter(const ByteText& text, Visit visit) {
  const std::size_t units = text.size() / 2;
  std::size_t i = 0;
  while (i < units) {
    const char16_t u = UnitAt(text, i);
    if (IsHigh(u) && i + 1 < units && IsLow(UnitAt(text, i + 1))) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      const char32_t c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (UnitAt(text, i + 1) - 0xDC00);
      visit(c, i, 2);
      i += 2;
      continue;
    }
    // Reached by a low half with no high one before it, and by a high half that ends the text or
    // precedes anything but a low one.
    if (IsHigh(u) || IsLow(u)) {
      throw ConversionRefused(CharacterName(u) + " " + AtPosition(PositionAfterUtf16(text.data(), 2 * i)) +
                              " is half of a surrogate pair");
    }
    visit(static_cast<char32_t>(u), i, 1);
    ++i;
  }
  if (text.size() % 2 != 0) {
    throw ConversionRefused("byte " + HexBytes(text.data() + text.size() - 1, 1) + " " +
                            AtPosition(PositionAfterUtf16(text.data(), text.size() - 1)) +
                            " is half of a UTF-16 unit");
  }
}

}  // namespace

ByteText AnsiTextToUtf16Le(const AnsiCodePage& page, const ByteText& text) {
  const ByteText utf8 = AnsiTextToUtf8(page, text);
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  ByteText out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    char16_t unit = 0;
    const int taken = DecodeUtf8Unit(s, i, utf8.size(), unit);
    if (taken == 0) break;  // cannot happen: the page's characters decode to forms of this table
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
    i += static_cast<std::size_t>(taken);
  }
  return out;
}

ByteText Utf16LeToUtf8(const ByteText& text) {
  ByteText out;
  // Enough for any input: one unit takes at most three UTF-8 bytes, and a pair takes four where
  // six are reserved.
  out.reserve(text.size() / 2 * 3);
  ForEachCharacter(text, [&](char32_t c, std::size_t, std::size_t) { AppendUtf8(out, c); });
  CheckTextLength(out.size());
  return out;
}

ByteText Utf16LeToAnsi(const AnsiCodePage& page, const ByteText& text) {
  const CodePageTables& t = page.Tables();
  ByteText out;
  out.reserve(text.size());
  ForEachCharacter(text, [&](char32_t c, std::size_t first, std::size_t units) {
    const auto refuse = [&] {
      throw ConversionRefused(NamedCharacter(c) + " " + AtPosition(PositionAfterUtf16(text.data(), 2 * first)) +
                              " has no form in it");
    };
    if (units == 1) {
      // A single unit is at most 0xFFFF and no surrogate here, so it indexes the table directly.
      const EncodeStep& step = t.encode[c];
      if (!step.mapped) refuse();
      out.append(step.bytes, step.length);
      return;
    }
    // The page's encoder takes UTF-16, so the pair is read again as its two units.
    const char16_t pair[2] = {UnitAt(text, first), UnitAt(text, first + 1)};
    ByteText bytes;
    char32_t missing = 0;
    if (!page.EncodeExactly(std::u16string_view(pair, 2), bytes, missing)) refuse();
    out += bytes;
  });
  return out;
}

}  // namespace quennow
