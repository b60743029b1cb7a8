/*
 * Converts between 16-bit units and bytes by arithmetic alone, one code point per turn of a loop.
 * Encoding joins a surrogate pair before AppendUtf8 picks the byte form; decoding checks each form
 * in full, then splits a code point from 0x10000 up into two units. The functions share no state,
 * so they can be called in any order.
 */
#include "Wtf8.h"

namespace quennow {
namespace {

bool IsLead(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsTrail(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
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
}

std::string Wtf8FromUtf16(std::u16string_view units) {
  std::string out;
  // Three bytes per unit is the ceiling: a pair takes four for its two units.
  out.reserve(units.size() * 3);
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (IsLead(c) && i + 1 < units.size() && IsTrail(units[i + 1])) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::optional<std::u16string> Utf16FromUtf8(std::string_view text, LoneSurrogates lone) {
  std::u16string units;
  units.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      units += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    // The length and the smallest value each form may carry.
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    // C0 and C1 could only start overlong forms, so they are refused along with stray continuation
    // bytes.
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2, c = b & 0x1F, least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3, c = b & 0x0F, least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4, c = b & 0x07, least = 0x10000;
    } else {
      return std::nullopt;
    }
    // Refuses a form cut off by the end, which also keeps s[i + k] in bounds.
    if (n - i < length) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return std::nullopt;
      c = c << 6 | (s[i + k] & 0x3F);
    }
    // E0 80 AF yields 0x2F, below 0x800; F4 90 80 80 yields 0x110000.
    if (c < least || c > 0x10FFFF) return std::nullopt;
    if ((IsLead(c) || IsTrail(c)) && lone == LoneSurrogates::Refused) return std::nullopt;
    if (c >= 0x10000) {
      // 0x1F600 leaves 0xF600: 0x3D on top, 0x200 below, so D83D DE00.
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(c);
    }
    i += length;
  }
  return units;
}

}  // namespace quennow
