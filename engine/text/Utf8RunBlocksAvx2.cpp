// The quick pass of the UTF-8 run check with AVX2, for processors that have
// it (chosen at run time; only this function is compiled for it): a 64-byte
// block is two 32-byte steps.

#include "Utf8RunBlocks.h"

#if defined(__x86_64__) && defined(__SSE2__)

#include <immintrin.h>

#include <bit>
#include <cstdint>

#define QUENNOW_AVX2 __attribute__((target("avx2")))
#define QUENNOW_AVX2_INLINE inline __attribute__((target("avx2"), always_inline))

namespace quennow {
namespace {

QUENNOW_AVX2_INLINE __m256i At(const unsigned char* b, int i) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
}

// Signed comparisons: 80..BF are -128..-65, C0..DF are -64..-33.
QUENNOW_AVX2_INLINE __m256i Continuation(__m256i x) {
  return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(0xC0)), x);
}

// The forms starting at the 32 bytes from `i`.
QUENNOW_AVX2_INLINE __m256i FormsAt(const unsigned char* b, int i) {
  const __m256i toE3 = _mm256_set1_epi8(static_cast<char>(0x9D));  // E3..E9 become 80..86
  const __m256i below87 = _mm256_set1_epi8(static_cast<char>(0x87));
  return _mm256_and_si256(_mm256_cmpgt_epi8(below87, _mm256_add_epi8(At(b, i), toE3)),
                          _mm256_and_si256(Continuation(At(b, i + 1)), Continuation(At(b, i + 2))));
}

// Those of `forms` (from `i`) that do not stand alone.
QUENNOW_AVX2_INLINE __m256i GoingOn(const unsigned char* b, int i, __m256i forms) {
  const __m256i after = At(b, i + 3);
  const __m256i whole = _mm256_and_si256(
      _mm256_and_si256(_mm256_cmpgt_epi8(after, _mm256_set1_epi8(static_cast<char>(0xBF))), Continuation(At(b, i + 4))),
      _mm256_or_si256(_mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(0xE0)), after), Continuation(At(b, i + 5))));
  return _mm256_and_si256(forms, _mm256_or_si256(_mm256_cmpgt_epi8(after, _mm256_set1_epi8(-1)), whole));
}

QUENNOW_AVX2_INLINE std::uint32_t Mask(__m256i v) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(v)); }

}  // namespace

QUENNOW_AVX2 std::size_t QuietBlocksAvx2(const unsigned char* text, std::size_t blocks, bool& forms) {
  for (std::size_t k = 0; k < blocks; ++k) {
    const unsigned char* b = text + k * kRunBlock;
    const __m256i low = FormsAt(b, 0), high = FormsAt(b, 32);
    const __m256i a0 = _mm256_set1_epi8(static_cast<char>(0xA0));
    const __m256i noBreak = _mm256_or_si256(_mm256_cmpeq_epi8(At(b, 0), a0), _mm256_cmpeq_epi8(At(b, 32), a0));
    const __m256i any = _mm256_or_si256(_mm256_or_si256(low, high), noBreak);
    if (_mm256_testz_si256(any, any)) continue;
    if (!_mm256_testz_si256(noBreak, noBreak)) return k;
    // Most forms are followed by a byte that ends a run; the others are
    // looked at one by one.
    std::uint64_t goesOn = Mask(GoingOn(b, 0, low)) | (std::uint64_t{Mask(GoingOn(b, 32, high))} << 32);
    for (; goesOn != 0; goesOn &= goesOn - 1) {
      if (!StandsAlone(b + std::countr_zero(goesOn))) return k;
    }
    forms = true;
  }
  return blocks;
}

}  // namespace quennow

#endif
