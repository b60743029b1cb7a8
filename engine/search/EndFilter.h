#pragma once
// The first filter of the table search: a bit set over a hash of the last
// one to four bytes of each search text. A place where a text may end is
// one whose last bytes hash to a set bit; the rest of the text is passed at
// a few instructions a byte.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quennow {

// The hash keeps this many bits; a smaller filter masks some of them away.
constexpr unsigned kMostEndFilterBits = 20;

// The filter's bit for the `kLength` bytes in front of `end` (1 to 4), read
// as a little-endian number.
template <std::size_t kLength>
std::uint32_t EndFilterBit(const unsigned char* end, std::uint32_t mask) {
  std::uint32_t value = 0;
  std::memcpy(&value, end - kLength, kLength);
  return (value * 0x9E3779B1u) >> (32 - kMostEndFilterBits) & mask;
}

struct EndFilter {
  const std::uint64_t* bits = nullptr;
  std::uint32_t mask = 0;  // of the bit numbers
  std::size_t length = 4;  // bytes hashed, 1 to 4

  // 1 where the bytes in front of `end` pass, else 0: a number, so that
  // several places are tested with one branch (a | b | c).
  template <std::size_t kLength>
  unsigned Passes(const unsigned char* end) const {
    const std::uint32_t bit = EndFilterBit<kLength>(end, mask);
    return static_cast<unsigned>(bits[bit / 64] >> (bit % 64) & 1);
  }
};

// The first e in [e, last] whose last `filter.length` bytes pass the filter,
// or last + 1 when none does; text[e - 4, last) is read, and e >= 4. Eight
// places a step with AVX2 (the filter's words fetched by a gather); this
// returns early, with some places not yet looked at, where fewer than 12
// bytes are left in front of `last`, or where the processor has no AVX2:
// the caller goes on a place at a time.
std::size_t NextPassingEndAvx2(const unsigned char* text, std::size_t e, std::size_t last, const EndFilter& filter);

}  // namespace quennow
