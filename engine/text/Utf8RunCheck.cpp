#include "Utf8RunCheck.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUENNOW_RUN_CHECK_SSE2 1
#endif

namespace quennow {

// Bit i of each mask stands for byte i of a 64-byte block.
Utf8RunCheck::Masks Utf8RunCheck::MasksOf(const unsigned char* block) {
  Masks m;
  std::uint64_t high = 0;  // E0..FF and ASCII; ASCII is taken out below
#ifdef QUENNOW_RUN_CHECK_SSE2
  // Signed comparisons: 80..BF are -128..-65, E0..FF are -32..-1.
  const __m128i belowC0 = _mm_set1_epi8(static_cast<char>(0xC0));
  const __m128i aboveDF = _mm_set1_epi8(static_cast<char>(0xDF));
  const __m128i toE3 = _mm_set1_epi8(static_cast<char>(0x9D));  // E3..E9 become 80..86
  const __m128i below87 = _mm_set1_epi8(static_cast<char>(0x87));
  for (int k = 0; k < 4; ++k) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k));
    const int shift = 16 * k;
    m.nonAscii |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(x))) << shift;
    m.continuation |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(x, belowC0))))
                      << shift;
    high |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(x, aboveDF)))) << shift;
    m.counted |= static_cast<std::uint64_t>(
                     static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(_mm_add_epi8(x, toE3), below87))))
                 << shift;
  }
#else
  for (int i = 0; i < 64; ++i) {
    const unsigned char b = block[i];
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (b >= 0x80) m.nonAscii |= bit;
    if (b >= 0x80 && b < 0xC0) m.continuation |= bit;
    if (b >= 0xE0) high |= bit;
    if (b >= 0xE3 && b <= 0xE9) m.counted |= bit;
  }
#endif
  m.threeByteLead = high & m.nonAscii;
  return m;
}

void Utf8RunCheck::Decide(const Masks& block, std::uint64_t nextContinuation) {
  // The continuation bytes one and two places on, reaching into the next block.
  const std::uint64_t c1 = (block.continuation >> 1) | (nextContinuation << 63);
  const std::uint64_t c2 = (block.continuation >> 2) | (nextContinuation << 62);
  const std::uint64_t leads = block.nonAscii & ~block.continuation;
  // F0..FF are taken as three-byte leads: a four-byte form then has a
  // continuation byte too many, which ends a run, as it may (such
  // characters are rare in Chinese text).
  const std::uint64_t three = block.threeByteLead & c1 & c2;
  const std::uint64_t two = leads & ~block.threeByteLead & c1;
  const std::uint64_t covered = three | (three << 1) | (three << 2) | two | (two << 1) | coveredIn_;
  coveredIn_ = (three >> 62) | (three >> 63) | (two >> 63);
  // Bytes beyond ASCII that are no part of a well-formed character.
  const std::uint64_t breaks = block.nonAscii & ~covered;
  std::uint64_t forms = three & block.counted;
  if (forms == 0) {
    if (breaks != 0) run_ = 0;
    return;
  }
  std::uint64_t behind = 0;  // bits of the bytes looked at
  while (forms != 0) {
    const int at = std::countr_zero(forms);
    const std::uint64_t upTo = (std::uint64_t{1} << at) - 1;
    if ((breaks & upTo & ~behind) != 0) run_ = 0;
    ++run_;
    longest_ = std::max(longest_, run_);
    if (run_ >= kRun && !found_) {
      found_ = true;
      foundAt_ = heldAt_ + static_cast<std::size_t>(at);
    }
    behind = upTo | (std::uint64_t{1} << at);
    forms &= forms - 1;
  }
  if ((breaks & ~behind) != 0) run_ = 0;
}

void Utf8RunCheck::Take(const Masks& next) {
  if (holding_) {
    // Outside a run, a block without a counted form has nothing to decide:
    // what the block before covers of its first bytes only matters to the
    // bytes in front of a form.
    const std::uint64_t c1 = (held_.continuation >> 1) | (next.continuation << 63);
    const std::uint64_t c2 = (held_.continuation >> 2) | (next.continuation << 62);
    if (run_ == 0 && (held_.counted & c1 & c2) == 0) {
      coveredIn_ = 0;
    } else {
      Decide(held_, next.continuation);
    }
  }
  held_ = next;
  holding_ = true;
  heldAt_ = blocks_ * kBlock;
  ++blocks_;
}

void Utf8RunCheck::Feed(const char* s, std::size_t n) {
  if (found_) return;
  const auto* u = reinterpret_cast<const unsigned char*>(s);
  if (tailLength_ > 0) {
    const std::size_t take = std::min(n, kBlock - tailLength_);
    std::memcpy(tail_ + tailLength_, u, take);
    tailLength_ += take;
    u += take;
    n -= take;
    if (tailLength_ < kBlock) return;
    Take(MasksOf(tail_));
    tailLength_ = 0;
  }
  for (; n >= kBlock; u += kBlock, n -= kBlock) Take(MasksOf(u));
  std::memcpy(tail_, u, n);
  tailLength_ = n;
}

void Utf8RunCheck::Finish() {
  if (found_) return;
  if (tailLength_ > 0) {
    // NUL bytes behind the end are ASCII: they neither make nor end a run,
    // and leave a character cut by the end short of its continuation bytes.
    std::memset(tail_ + tailLength_, 0, kBlock - tailLength_);
    Take(MasksOf(tail_));
    tailLength_ = 0;
  }
  if (holding_) Decide(held_, 0);
  holding_ = false;
}

}  // namespace quennow
