#pragma once
// Counting the lead bytes that stand directly in front of a position: the
// test that decides whether a match begins on the second byte of a
// double-byte character.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "AnsiCodePage.h"

namespace quennow {

// Answers from bit masks of the lead bytes of 64 bytes at a time; a walk back
// over a long run (GBK text is mostly lead bytes) classifies each 64 bytes
// once.
class LeadByteRun {
 public:
  LeadByteRun(const AnsiLeadByteSet& leadBytes, const unsigned char* text, std::size_t size);

  // How many bytes directly in front of p are lead bytes, looking back no
  // further than `stop` (stop <= p <= size). p - stop means the run reaches
  // stop. The bytes looked at must not change between calls.
  std::size_t Before(std::size_t p, std::size_t stop);

  // Bit i set when byte start + i is a lead byte, for i < count <= 64: the
  // `lead` mask of the search (OccurrenceSearch.h).
  std::uint64_t Mask(std::size_t start, std::size_t count) const;

 private:
  std::uint64_t ChunkMask(std::size_t chunk) {
    if (cachedChunk_[0] == chunk) return cachedMask_[0];
    if (cachedChunk_[1] == chunk) return cachedMask_[1];
    return Remember(chunk);
  }
  std::uint64_t Remember(std::size_t chunk);

  const AnsiLeadByteSet& leadBytes_;
  const unsigned char* text_;
  std::size_t size_;
  // The set as at most two ranges of byte values, which sixteen bytes at a
  // time can be tested against (double-byte code pages have their lead bytes
  // in one or two ranges); an unused range has first > last.
  std::array<unsigned char, 2> first_{0xFF, 0xFF};
  std::array<unsigned char, 2> last_{0, 0};
  bool byRanges_ = false;
  // The last chunk classified; a walk back often needs the one before too.
  std::array<std::size_t, 2> cachedChunk_{SIZE_MAX, SIZE_MAX};
  std::array<std::uint64_t, 2> cachedMask_{};
};

inline std::size_t LeadByteRun::Before(std::size_t p, std::size_t stop) {
  std::size_t j = p;  // bytes from j to p are lead bytes
  while (j > stop) {
    const std::size_t last = j - 1;
    const std::size_t bit = last % 64;
    // The chunk's bits up to `last`, moved to the top (bit `bit` becomes bit
    // 63): their leading ones are the lead bytes directly in front of j
    // within this chunk. Zeros come in from below, so there are at most
    // bit + 1 of them.
    const std::size_t ones = static_cast<std::size_t>(std::countl_one(ChunkMask(last / 64) << (63 - bit)));
    const bool reachesStop = ones >= j - stop;
    if (reachesStop) return p - stop;
    j -= ones;
    // Fewer ones than the chunk has bits up to `last`: a byte that is not a
    // lead byte ends the run here. Otherwise it goes on into the chunk before.
    const bool endsInChunk = ones <= bit;
    if (endsInChunk) return p - j;
  }
  return p - j;
}

}  // namespace quennow
