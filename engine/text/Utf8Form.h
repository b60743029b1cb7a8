#pragma once
// The two UTF-16 <-> UTF-8 tables of this program, one 16-bit unit at a time.
// They are deliberately not standard UTF-8 codecs: a surrogate half is written
// as its own three-byte form, and the decoder accepts overlong forms and
// surrogate halves, so text read from files must be checked strictly first
// (StrictUtf8Length) and only its well-formed forms handed to the decoder.

#include <cstddef>
#include <cstdint>

namespace quennow {

// Writes the UTF-8 form of one unit to out (room for 3 bytes); returns its length.
inline int EncodeUnitUtf8(char16_t u, char* out) {
  if (u < 0x80) {
    out[0] = static_cast<char>(u);
    return 1;
  }
  if (u < 0x800) {
    out[0] = static_cast<char>(0xC0 | (u >> 6));
    out[1] = static_cast<char>(0x80 | (u & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (u >> 12));
  out[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (u & 0x3F));
  return 3;
}

inline bool IsUtf8Continuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// Decodes one unit from s[i..n). On success stores the unit, returns the number
// of bytes taken (1 to 3). Returns 0 where the text is malformed there: a first
// byte of 0x80 or above with a further byte missing or outside 0x80..0xBF.
inline int DecodeUtf8Unit(const unsigned char* s, std::size_t i, std::size_t n, char16_t& unit) {
  const unsigned char b = s[i];
  if (b < 0x80) {
    unit = b;
    return 1;
  }
  if ((b & 0x20) == 0) {  // 0x80..0x9F and 0xC0..0xDF: two-byte form
    if (i + 1 >= n || !IsUtf8Continuation(s[i + 1])) return 0;
    unit = static_cast<char16_t>(((b & 0x1F) << 6) | (s[i + 1] & 0x3F));
    return 2;
  }
  // 0xA0..0xBF and 0xE0..0xFF: three-byte form; only the low four bits of b count
  if (i + 2 >= n || !IsUtf8Continuation(s[i + 1]) || !IsUtf8Continuation(s[i + 2])) return 0;
  unit = static_cast<char16_t>(((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F));
  return 3;
}

}  // namespace quennow
