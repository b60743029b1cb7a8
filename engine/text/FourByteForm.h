#pragma once
// GB18030's four-byte characters. Their bytes are lead (81..FE), digit
// (30..39), lead, digit, and they count in that order like the digits of a
// number: 81 30 81 30 is 0, 81 30 81 31 is 1, 81 30 82 30 is 10, and so on.
// The first 39,420 (81 30 81 30 .. 84 31 A4 39) hold the characters of the
// Basic Multilingual Plane that have no shorter form, in the order the
// converter gives them (a table, AnsiCodePage.h); from 90 30 81 30 on they
// are U+10000 .. U+10FFFF in order, which is arithmetic.

#include <cstddef>
#include <cstdint>

namespace quennow {

inline constexpr std::uint32_t kFourByteBmpCount = 39420;
// The number of 90 30 81 30, which is U+10000.
inline constexpr std::uint32_t kFourByteSupplementaryStart = 189000;

inline bool IsFourByteLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
inline bool IsFourByteDigit(unsigned char b) { return b >= 0x30 && b <= 0x39; }

// Whether s[0..4) is lead, digit, lead, digit.
inline bool IsFourByteForm(const unsigned char* s) {
  return IsFourByteLead(s[0]) && IsFourByteDigit(s[1]) && IsFourByteLead(s[2]) && IsFourByteDigit(s[3]);
}

// The number of a four-byte form (IsFourByteForm).
inline std::uint32_t FourByteNumber(const unsigned char* s) {
  return ((static_cast<std::uint32_t>(s[0] - 0x81) * 10 + (s[1] - 0x30)) * 126 + (s[2] - 0x81)) * 10 + (s[3] - 0x30);
}

// The four bytes of a number below 1,587,600 (FE 39 FE 39 + 1).
inline void FourByteFormOf(std::uint32_t number, char* out) {
  out[3] = static_cast<char>(0x30 + number % 10);
  number /= 10;
  out[2] = static_cast<char>(0x81 + number % 126);
  number /= 126;
  out[1] = static_cast<char>(0x30 + number % 10);
  out[0] = static_cast<char>(0x81 + number / 10);
}

// The code point of a four-byte form's number, or 0 where the number is
// none beyond U+FFFF (the table answers the Basic Multilingual Plane).
inline char32_t SupplementaryOfNumber(std::uint32_t number) {
  if (number < kFourByteSupplementaryStart || number - kFourByteSupplementaryStart > 0xFFFFF) return 0;
  return 0x10000 + (number - kFourByteSupplementaryStart);
}

// Writes the UTF-8 form of a code point from U+10000 to U+10FFFF to out (four bytes).
inline void EncodeSupplementaryUtf8(char32_t c, char* out) {
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
}

}  // namespace quennow
