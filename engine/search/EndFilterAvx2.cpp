// The end filter eight places at a time with AVX2, for processors that have
// it (only this function is compiled for it, and it is called only where the
// processor has it).

#include "EndFilter.h"

#include "VectorForm.h"

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#endif

namespace quennow {

#if defined(__x86_64__) && defined(__SSE2__)

namespace {

__attribute__((target("avx2"))) std::size_t PassingEndsAvx2(const unsigned char* text, std::size_t e,
                                                              std::size_t last, const EndFilter& filter) {
  // Lane k of the eight holds the four bytes in front of e + k, taken from
  // the 16 bytes loaded at e - 4 (the same 16 in both halves).
  const __m256i windows = _mm256_setr_epi8(0, 1, 2, 3, 1, 2, 3, 4, 2, 3, 4, 5, 3, 4, 5, 6,  //
                                           4, 5, 6, 7, 5, 6, 7, 8, 6, 7, 8, 9, 7, 8, 9, 10);
  // Fewer bytes than four are the top ones of the window: shifted down, the
  // value is what EndFilterBit reads.
  const __m128i dropped = _mm_cvtsi32_si128(static_cast<int>(8 * (4 - filter.length)));
  const __m256i golden = _mm256_set1_epi32(static_cast<int>(0x9E3779B1u));
  const __m256i mask = _mm256_set1_epi32(static_cast<int>(filter.mask));
  const __m256i low5 = _mm256_set1_epi32(31);
  const auto* words = reinterpret_cast<const int*>(filter.bits);
  for (; e + 12 <= last; e += 8) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + e - 4));
    __m256i value = _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(bytes), windows);
    value = _mm256_srl_epi32(value, dropped);
    const __m256i bit = _mm256_and_si256(
        _mm256_srli_epi32(_mm256_mullo_epi32(value, golden), static_cast<int>(32 - kMostEndFilterBits)), mask);
    // The filter's 64-bit words as 32-bit ones, low half first (x86 is
    // little-endian): bit b is bit b % 32 of word b / 32.
    const __m256i word = _mm256_i32gather_epi32(words, _mm256_srli_epi32(bit, 5), 4);
    const __m256i set = _mm256_srlv_epi32(word, _mm256_and_si256(bit, low5));
    const int passing = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_slli_epi32(set, 31)));
    if (passing != 0) return e + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(passing)));
  }
  return e;
}

}  // namespace

std::size_t NextPassingEndAvx2(const unsigned char* text, std::size_t e, std::size_t last, const EndFilter& filter) {
  static const bool avx2 = VectorFormSupported(VectorForm::Avx2);
  return avx2 ? PassingEndsAvx2(text, e, last, filter) : e;
}

#else

std::size_t NextPassingEndAvx2(const unsigned char*, std::size_t e, std::size_t, const EndFilter&) { return e; }

#endif

}  // namespace quennow
