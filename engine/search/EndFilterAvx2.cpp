// The window filter eight windows at a time with AVX2, for processors that
// have it (only this function is compiled for it, and it is called only where
// the processor has it).

#include "EndFilter.h"

#include "VectorForm.h"

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#endif

namespace quennow {

#if defined(__x86_64__) && defined(__SSE2__)

namespace {

__attribute__((target("avx2"))) std::size_t PassingWindowsAvx(const unsigned char* text, std::size_t q,
                                                                std::size_t last, const BlockFilter& filter,
                                                                PassingStep* steps, std::size_t room,
                                                                std::size_t& found) {
  const std::size_t width = filter.width;
  const std::size_t stride = filter.stride;
  // Lane k of the eight holds window k; the low half of the register holds
  // the 16 bytes at q, the high half those at q + 4 * stride, so lane k
  // takes bytes from (k % 4) * stride on in its half. Bytes past the
  // window's width are zero (index 0x80), the top ones of the lane, as
  // Passes reads fewer than four.
  alignas(32) unsigned char control[32];
  for (std::size_t lane = 0; lane < 8; ++lane) {
    for (std::size_t b = 0; b < 4; ++b) {
      control[4 * lane + b] = static_cast<unsigned char>(b < width ? (lane % 4) * stride + b : 0x80);
    }
  }
  const __m256i windows = _mm256_load_si256(reinterpret_cast<const __m256i*>(control));
  const __m256i multiplier = _mm256_set1_epi32(static_cast<int>(filter.multiplier));
  const __m256i low5 = _mm256_set1_epi32(31);
  const int wordShift = static_cast<int>(32 - filter.wordBits);
  const int firstShift = static_cast<int>(27 - filter.wordBits);
  const int secondShift = static_cast<int>(22 - filter.wordBits);
  const auto* words = reinterpret_cast<const int*>(filter.words);
  for (; q + 4 * stride + 16 <= last + width; q += 8 * stride) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + q));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + q + 4 * stride));
    const __m256i bytes = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    const __m256i hash = _mm256_mullo_epi32(_mm256_shuffle_epi8(bytes, windows), multiplier);
    const __m256i word = _mm256_i32gather_epi32(words, _mm256_srli_epi32(hash, wordShift), 4);
    const __m256i first = _mm256_and_si256(_mm256_srli_epi32(hash, firstShift), low5);
    const __m256i second = _mm256_and_si256(_mm256_srli_epi32(hash, secondShift), low5);
    const __m256i set = _mm256_and_si256(_mm256_srlv_epi32(word, first), _mm256_srlv_epi32(word, second));
    const int passing = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_slli_epi32(set, 31)));
    if (passing != 0) {
      steps[found++] = {q, static_cast<unsigned>(passing)};
      if (found == room) return q + 8 * stride;
    }
  }
  return q;
}

}  // namespace

std::size_t PassingWindowsAvx2(const unsigned char* text, std::size_t q, std::size_t last,
                               const BlockFilter& filter, PassingStep* steps, std::size_t room, std::size_t& found) {
  static const bool avx2 = VectorFormSupported(VectorForm::Avx2);
  found = 0;
  return avx2 ? PassingWindowsAvx(text, q, last, filter, steps, room, found) : q;
}

#else

std::size_t PassingWindowsAvx2(const unsigned char*, std::size_t q, std::size_t, const BlockFilter&, PassingStep*,
                               std::size_t, std::size_t& found) {
  found = 0;
  return q;
}

#endif

}  // namespace quennow
