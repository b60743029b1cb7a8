#include "Utf8Validation.h"

#include <cstdint>
#include <cstring>

namespace quennow {
namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

bool SixteenAscii(const unsigned char* s) {
  std::uint64_t a;
  std::uint64_t b;
  std::memcpy(&a, s, 8);
  std::memcpy(&b, s + 8, 8);
  return ((a | b) & 0x8080808080808080ull) == 0;
}

// Whether s[0..6) are two three-byte forms with first bytes E1..EC or EE..EF
// (any two continuation bytes are then well-formed): most CJK text, checked
// with one load and a mask instead of a branch per byte.
bool TwoCommonThreeByteForms(const unsigned char* s) {
  std::uint64_t w;
  std::memcpy(&w, s, 8);
  // Little-endian bytes 0..5: lead, continuation, continuation, lead, continuation, continuation.
  if ((w & 0x0000C0C0F0C0C0F0ull) != 0x00008080E08080E0ull) return false;
  const unsigned first = static_cast<unsigned>(w & 0xFF);
  const unsigned second = static_cast<unsigned>((w >> 24) & 0xFF);
  return first != 0xE0 && first != 0xED && second != 0xE0 && second != 0xED;
}

}  // namespace

std::size_t StrictUtf8Length(const unsigned char* s, std::size_t i, std::size_t n) {
  const unsigned char b = s[i];
  if (b < 0x80) return 1;
  if (b < 0xC2) return 0;  // a continuation byte, or an overlong two-byte lead
  if (b < 0xE0) return i + 1 < n && IsContinuation(s[i + 1]) ? 2 : 0;
  if (b < 0xF0) {
    if (i + 2 >= n) return 0;
    const unsigned char b1 = s[i + 1];
    // E0 needs A0.. (shorter forms exist otherwise); ED stops at 9F (above
    // are the surrogate halves).
    const unsigned char low = b == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = b == 0xED ? 0x9F : 0xBF;
    return b1 >= low && b1 <= high && IsContinuation(s[i + 2]) ? 3 : 0;
  }
  if (b < 0xF5) {
    if (i + 3 >= n) return 0;
    const unsigned char b1 = s[i + 1];
    // F0 needs 90.. (shorter forms); F4 stops at 8F (U+10FFFF).
    const unsigned char low = b == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = b == 0xF4 ? 0x8F : 0xBF;
    return b1 >= low && b1 <= high && IsContinuation(s[i + 2]) && IsContinuation(s[i + 3]) ? 4 : 0;
  }
  return 0;
}

Utf8Check CheckStrictUtf8(const char* text, std::size_t n) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  Utf8Check result;
  result.firstNonAscii = n;
  std::size_t i = 0;
  // The ASCII stretch in front, 16 bytes at a time.
  while (i + 16 <= n && SixteenAscii(s + i)) i += 16;
  while (i < n && s[i] < 0x80) ++i;
  if (i == n) {
    result.wellFormed = true;
    result.stop = n;
    return result;
  }
  result.firstNonAscii = i;
  // Counted in a register of its own: it costs the loop nothing.
  std::size_t multiByte = 0;
  const auto stopAt = [&](std::size_t at, bool wellFormed) {
    result.wellFormed = wellFormed;
    result.stop = at;
    result.multiByte = multiByte;
    return result;
  };
  // With eight bytes to spare, the common forms need no bounds checks.
  while (i + 8 <= n) {
    if (TwoCommonThreeByteForms(s + i)) {
      i += 6;
      multiByte += 2;
      continue;
    }
    const unsigned char b = s[i];
    if (b < 0x80) {
      i += i + 16 <= n && SixteenAscii(s + i) ? 16 : 1;
      continue;
    }
    if (b >= 0xE1 && b <= 0xEC) {  // most of the BMP, CJK included: any two continuations
      if (!IsContinuation(s[i + 1]) || !IsContinuation(s[i + 2])) return stopAt(i, false);
      i += 3;
      ++multiByte;
      continue;
    }
    const std::size_t length = StrictUtf8Length(s, i, n);
    if (length == 0) return stopAt(i, false);
    i += length;
    ++multiByte;
  }
  while (i < n) {
    const std::size_t length = StrictUtf8Length(s, i, n);
    if (length == 0) return stopAt(i, false);
    i += length;
    multiByte += length > 1;
  }
  return stopAt(n, true);
}

}  // namespace quennow
