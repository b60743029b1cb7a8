#pragma once
// Strict UTF-8 well-formedness, as used to recognise UTF-8 files that carry
// no byte-order mark. Strict means the standard's own definition: shortest
// forms only, no surrogate halves (ED A0..BF), nothing above U+10FFFF. NUL
// bytes are ordinary ASCII here.

#include <cstddef>

namespace quennow {

struct Utf8Check {
  bool wellFormed = false;
  // Offset of the first byte of 0x80 or above; the text's size when there is none.
  std::size_t firstNonAscii = 0;
  // Where the check stopped: the first byte that starts no well-formed
  // character, or the text's size.
  std::size_t stop = 0;
  // Characters of two to four bytes in front of `stop`.
  std::size_t multiByte = 0;
};

// One pass over s[0..n); stops at the first malformed sequence. Pure ASCII is
// passed 16 bytes at a time, three-byte forms (CJK) one character a step.
Utf8Check CheckStrictUtf8(const char* s, std::size_t n);

// Length of the strictly well-formed UTF-8 character at s[i..n), or 0 when
// none starts there.
std::size_t StrictUtf8Length(const unsigned char* s, std::size_t i, std::size_t n);

}  // namespace quennow
