// The conversion loop to UTF-8 with AVX2, for processors that have it
// (chosen at run time; only these functions are compiled for it): 32 bytes
// classified at once, the table entries of 16 characters fetched by two
// gathers, and their UTF-8 forms packed with byte shuffles.

#include "ConversionBlocks.h"

#if defined(__x86_64__) && defined(__SSE2__)

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#define QUENNOW_AVX2 __attribute__((target("avx2")))

namespace quennow {
namespace {

constexpr std::size_t kBlock = 32;

// See ConversionBlocksSse2.cpp.
QUENNOW_AVX2 unsigned LeadingSet(std::uint64_t bits, std::uint64_t pattern, std::uint64_t past, unsigned step) {
  return static_cast<unsigned>(__builtin_ctzll((~bits & pattern) | past)) / step;
}

QUENNOW_AVX2 std::uint32_t Mask(__m256i v) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(v)); }

// The 32-bit lanes of `v` equal to `expected` in the bits of `mask`, as 8 bits.
QUENNOW_AVX2 unsigned LanesEqual(__m256i v, std::uint32_t mask, std::uint32_t expected) {
  const __m256i equal = _mm256_cmpeq_epi32(_mm256_and_si256(v, _mm256_set1_epi32(static_cast<int>(mask))),
                                           _mm256_set1_epi32(static_cast<int>(expected)));
  return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(equal)));
}

// The first `count` of 16 gathered entries' UTF-8 forms, one at a time: for
// the rarer forms of other lengths. Returns the bytes written.
QUENNOW_AVX2 std::size_t StoreEach(__m256i front, __m256i back, unsigned count, char* out) {
  alignas(32) std::uint32_t steps[16];
  _mm256_store_si256(reinterpret_cast<__m256i*>(steps), front);
  _mm256_store_si256(reinterpret_cast<__m256i*>(steps + 8), back);
  std::size_t o = 0;
  for (unsigned k = 0; k < count; ++k) {
    std::memcpy(out + o, &steps[k], 4);
    o += steps[k] >> 24 & 0x0F;
  }
  return o;
}

}  // namespace

QUENNOW_AVX2 BlockProgress PairsToUtf8Avx2(const CodePageTables& t, const unsigned char* s, std::size_t n,
                                           char* out) {
  std::size_t i = 0;
  std::size_t o = 0;
  const auto* pairs = reinterpret_cast<const int*>(t.pairs.get());
  const __m256i first = _mm256_set1_epi8(static_cast<char>(t.firstLead));
  const __m256i span = _mm256_set1_epi8(static_cast<char>(t.lastLead - t.firstLead));
  const __m256i base = _mm256_set1_epi16(static_cast<short>(t.firstLead << 8));
  // Each 16-bit lane's bytes swapped: the lead byte becomes the index's high byte.
  const __m256i swap = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7, 6, 9,
                                        8, 11, 10, 13, 12, 15, 14);
  // The three UTF-8 bytes of each of a lane's four entries, packed to its front.
  const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8, 9,
                                        10, 12, 13, 14, -1, -1, -1, -1);
  while (i + kBlock <= n) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    if (s[i] < 0x80) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + o), v);
      const auto run = static_cast<std::size_t>(__builtin_ctzll(std::uint64_t{Mask(v)} | (std::uint64_t{1} << 32)));
      i += run;
      o += run;
      continue;
    }
    const __m256i shifted = _mm256_sub_epi8(v, first);
    const __m256i isLead = _mm256_cmpeq_epi8(_mm256_min_epu8(shifted, span), shifted);
    const unsigned leads = LeadingSet(Mask(isLead), 0x55555555u, std::uint64_t{1} << 32, 2);
    if (leads == 0) break;
    // Pairs whose first byte is no lead byte look up entry 0, not past the table.
    const __m256i leadLanes = _mm256_srai_epi16(_mm256_slli_epi16(isLead, 8), 15);
    const __m256i index = _mm256_and_si256(_mm256_sub_epi16(_mm256_shuffle_epi8(v, swap), base), leadLanes);
    const __m256i front =
        _mm256_i32gather_epi32(pairs, _mm256_cvtepu16_epi32(_mm256_castsi256_si128(index)), sizeof(DecodeStep));
    const __m256i back =
        _mm256_i32gather_epi32(pairs, _mm256_cvtepu16_epi32(_mm256_extracti128_si256(index, 1)), sizeof(DecodeStep));
    // Two bytes taken and one character given; anything else is the scalar
    // code's. Where the loop goes next depends on the bytes read only, not
    // on the gathered entries (the branches on those are predicted): so the
    // next block is read while this one's gathers are still on their way.
    const unsigned all = (1u << leads) - 1;
    const unsigned good = LanesEqual(front, 0xF0000000u, 0x20000000u) | LanesEqual(back, 0xF0000000u, 0x20000000u) << 8;
    const unsigned three = LanesEqual(front, 0xFF000000u, 0x23000000u) | LanesEqual(back, 0xFF000000u, 0x23000000u) << 8;
    if ((good & all) != all) [[unlikely]] {
      const auto count = static_cast<unsigned>(__builtin_ctz(~good));
      o += StoreEach(front, back, count, out + o);
      i += 2 * count;
      break;
    }
    if ((three & all) != all) [[unlikely]] {
      o += StoreEach(front, back, leads, out + o);
      i += 2 * leads;
      continue;
    }
    // All three-byte forms (as nearly all Chinese characters are): 12 bytes per lane.
    const __m256i a = _mm256_shuffle_epi8(front, pack);
    const __m256i b = _mm256_shuffle_epi8(back, pack);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), _mm256_castsi256_si128(a));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o + 12), _mm256_extracti128_si256(a, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o + 24), _mm256_castsi256_si128(b));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o + 36), _mm256_extracti128_si256(b, 1));
    o += 3 * leads;
    i += 2 * leads;
  }
  return {i, o};
}

}  // namespace quennow

#endif
