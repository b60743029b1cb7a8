#pragma once
// The filters of the table search, Bloom filters in blocks: the hash of a
// few bytes of text (one to four, read as a little-endian number) picks a
// 32-bit word of a set and two bits in it, and the bytes pass where both
// are set. Two bits of a word fetched once let through about as few places
// by chance as one bit of a set 16 times larger, so the sets fit the
// first-level cache.
//
// The first filter looks at a window of `width` bytes every `stride` places.
// When every search text is at least L bytes long and the stride is at most
// L - width + 1, each text has one of its last `stride` windows at a place
// looked at, whichever place it ends at: those windows of every text are the
// set bits, and a passing window at q lets through the ends q + width to
// q + width + stride - 1. The second filter, over the last one to four bytes
// of each text, tests those ends one by one before the automaton walks back.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quennow {

// The hashes of the two filters: different, so that a window the first lets
// through by chance is not let through by the second for the same reason.
constexpr std::uint32_t kWindowHash = 0xCC9E2D51u;
constexpr std::uint32_t kEndHash = 0x9E3779B1u;

struct FilterBits {
  std::uint32_t word;
  std::uint32_t first;
  std::uint32_t second;
};

// The hash's top `wordBits` bits (22 at most) pick the word, the next two
// fives the bits.
inline FilterBits FilterBitsOf(std::uint32_t value, std::uint32_t multiplier, unsigned wordBits) {
  const std::uint32_t hash = value * multiplier;
  return {hash >> (32 - wordBits), hash >> (27 - wordBits) & 31, hash >> (22 - wordBits) & 31};
}

// The `length` bytes (1 to 4) in front of `end` as a little-endian number.
inline std::uint32_t BytesBefore(const unsigned char* end, std::size_t length) {
  std::uint32_t value = 0;
  std::memcpy(&value, end - length, length);
  return value;
}

struct BlockFilter {
  const std::uint32_t* words = nullptr;
  unsigned wordBits = 0;  // 2^wordBits words, 4 to 22
  std::uint32_t multiplier = kWindowHash;
  std::size_t width = 4;   // bytes hashed, 1 to 4
  std::size_t stride = 1;  // the first filter's, 1 to kMostWindowStride

  // 1 where the `kWidth` bytes in front of `end` pass, else 0: a number, so
  // that several places are tested with one branch (a | b | c).
  template <std::size_t kWidth>
  unsigned Passes(const unsigned char* end) const {
    const FilterBits bits = FilterBitsOf(BytesBefore(end, kWidth), multiplier, wordBits);
    const std::uint32_t word = words[bits.word];
    return (word >> bits.first) & (word >> bits.second) & 1;
  }
};

// The vector form reads eight windows from two 16-byte loads, four from each.
constexpr std::size_t kMostWindowStride = 4;

// Eight windows a step with AVX2 (the filter's words fetched by a gather):
// the windows q, q + stride, ... are looked at, eight a step, and for each
// step in which one passes, its first window and the lanes that pass (bit k
// for window k of the eight) go into `steps`. Stops when `room` steps are
// found or fewer than 16 + 4 * stride bytes are left in front of `last` +
// width, where `last` is the last window start; returns the first window
// not looked at and sets `found`. Looks at none where the processor has no
// AVX2: the caller goes on a window at a time.
struct PassingStep {
  std::size_t q;
  unsigned lanes;
};

std::size_t PassingWindowsAvx2(const unsigned char* text, std::size_t q, std::size_t last,
                               const BlockFilter& filter, PassingStep* steps, std::size_t room, std::size_t& found);

}  // namespace quennow
