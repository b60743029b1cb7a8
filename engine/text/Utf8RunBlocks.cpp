/*
 * Counts how many leading 64-byte blocks a run check may pass over, stopping at the first block
 * with a byte A0 or a form that does not stand alone. The vector version sorts out most forms 16
 * bytes at a time and leaves the doubtful ones to StandsAlone, which the scalar loop asks about
 * each form. QuietBlocksHere picks the version for the processor; builds without x86-64 SSE2 send
 * both vector names to the scalar loop.
 */
#include "Utf8RunBlocks.h"

#include <bit>
#include <cstdint>

#include "VectorForm.h"

#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quennow {

std::size_t QuietBlocksScalar(const unsigned char* text, std::size_t blocks, bool& forms) {
  for (std::size_t k = 0; k < blocks; ++k) {
    const unsigned char* b = text + k * kRunBlock;
    for (std::size_t i = 0; i < kRunBlock; ++i) {
      if (b[i] == 0xA0) return k;
      // A form led by the block's last byte has its continuation bytes behind the block, and
      // StandsAlone may read up to b[71]: hence kRunAhead.
      if (b[i] < 0xE3 || b[i] > 0xE9 || !IsContinuation(b[i + 1]) || !IsContinuation(b[i + 2])) continue;
      if (!StandsAlone(b + i)) return k;
      forms = true;
    }
  }
  return blocks;
}

#if defined(__x86_64__) && defined(__SSE2__)

std::size_t QuietBlocksSse2(const unsigned char* text, std::size_t blocks, bool& forms) {
  // Signed comparisons: 80..BF are -128..-65, C0..DF are -64..-33.
  const __m128i belowC0 = _mm_set1_epi8(static_cast<char>(0xC0));
  // The sum wraps, so one signed comparison tests both ends: E3 becomes 80 and E9 becomes 86, the
  // lowest values, while E2 becomes 7F, the highest.
  const __m128i toE3 = _mm_set1_epi8(static_cast<char>(0x9D));  // E3..E9 become 80..86
  const __m128i below87 = _mm_set1_epi8(static_cast<char>(0x87));
  const __m128i belowAscii = _mm_set1_epi8(-1);
  const __m128i belowLeads = _mm_set1_epi8(static_cast<char>(0xBF));
  const __m128i belowE0 = _mm_set1_epi8(static_cast<char>(0xE0));
  const __m128i noBreak = _mm_set1_epi8(static_cast<char>(0xA0));
  for (std::size_t k = 0; k < blocks; ++k) {
    const unsigned char* b = text + k * kRunBlock;
    const auto at = [b](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)); };
    __m128i found[4];
    __m128i any = _mm_setzero_si128();
    __m128i a0 = _mm_setzero_si128();
    for (int q = 0; q < 4; ++q) {
      // Loads one and two bytes further on put a lead and its two continuation bytes in the same
      // lane.
      found[q] = _mm_and_si128(
          _mm_cmplt_epi8(_mm_add_epi8(at(16 * q), toE3), below87),
          _mm_and_si128(_mm_cmplt_epi8(at(16 * q + 1), belowC0), _mm_cmplt_epi8(at(16 * q + 2), belowC0)));
      any = _mm_or_si128(any, found[q]);
      a0 = _mm_or_si128(a0, _mm_cmpeq_epi8(at(16 * q), noBreak));
    }
    // Tested on bytes, not characters: E4 BD A0 stops the pass too.
    if (_mm_movemask_epi8(a0) != 0) return k;
    if (_mm_movemask_epi8(any) == 0) continue;
    std::uint64_t goesOn = 0;
    for (int q = 0; q < 4; ++q) {
      const __m128i after = at(16 * q + 3);
      const __m128i whole = _mm_and_si128(
          _mm_and_si128(_mm_cmpgt_epi8(after, belowLeads), _mm_cmplt_epi8(at(16 * q + 4), belowC0)),
          _mm_or_si128(_mm_cmplt_epi8(after, belowE0), _mm_cmplt_epi8(at(16 * q + 5), belowC0)));
      // Doubtful are forms followed by ASCII or by a whole character; behind any other byte, such
      // as 80, the form stands alone already.
      const __m128i on = _mm_and_si128(found[q], _mm_or_si128(_mm_cmpgt_epi8(after, belowAscii), whole));
      goesOn |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(on))) << (16 * q);
    }
    // Most forms are followed by a byte that ends a run; the others are
    // looked at one by one.
    for (; goesOn != 0; goesOn &= goesOn - 1) {
      if (!StandsAlone(b + std::countr_zero(goesOn))) return k;
    }
    forms = true;
  }
  return blocks;
}

#else

std::size_t QuietBlocksSse2(const unsigned char* text, std::size_t blocks, bool& forms) {
  return QuietBlocksScalar(text, blocks, forms);
}
std::size_t QuietBlocksAvx2(const unsigned char* text, std::size_t blocks, bool& forms) {
  return QuietBlocksScalar(text, blocks, forms);
}

#endif

QuietBlocksFn QuietBlocksHere() {
  // Chosen on the first call and kept for later ones.
  static const QuietBlocksFn fastest = [] {
    switch (FastestVectorForm()) {
      case VectorForm::Avx2:
        return &QuietBlocksAvx2;
      case VectorForm::Sse2:
        return &QuietBlocksSse2;
      case VectorForm::Scalar:
        break;
    }
    return &QuietBlocksScalar;
  }();
  return fastest;
}

}  // namespace quennow
