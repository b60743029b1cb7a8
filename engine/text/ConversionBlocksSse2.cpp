// The conversion loops with SSE2 (every x86-64 processor): 16 bytes are
// classified at once, the table lookups stay one per character, but without
// a branch per character on what it is.

#include "ConversionBlocks.h"

#if defined(__x86_64__) && defined(__SSE2__)

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace quennow {
namespace {

constexpr std::size_t kBlock = 16;

// The number of leading positions 0, step, 2 * step, ... whose bit is set in
// `bits`, given `pattern` (the bits of those positions in one block) and the
// bit just past the block.
unsigned LeadingSet(std::uint32_t bits, std::uint32_t pattern, std::uint32_t past, unsigned step) {
  return static_cast<unsigned>(__builtin_ctz((~bits & pattern) | past)) / step;
}

// Bytes of the block that lie in first..last, as a mask.
std::uint32_t InRange(__m128i v, std::uint8_t first, std::uint8_t last) {
  const __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(first)));
  const __m128i inside = _mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(static_cast<char>(last - first))), shifted);
  return static_cast<std::uint32_t>(_mm_movemask_epi8(inside));
}

// At an ASCII byte: stores the block whole (the output has room behind it)
// and moves both positions over its ASCII front, which is all that counts.
void TakeAsciiFront(__m128i v, char* out, std::size_t& i, std::size_t& o) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), v);
  const auto high = static_cast<std::uint32_t>(_mm_movemask_epi8(v));
  const auto run = static_cast<std::size_t>(__builtin_ctz(high | 0x10000u));
  i += run;
  o += run;
}

}  // namespace

BlockProgress PairsToUtf8Sse2(const CodePageTables& t, const unsigned char* s, std::size_t n, char* out) {
  std::size_t i = 0;
  std::size_t o = 0;
  const std::uint16_t base = static_cast<std::uint16_t>(t.firstLead << 8);
  const DecodeStep* pairs = t.pairs.get();
  while (i + kBlock <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    if (s[i] < 0x80) {
      TakeAsciiFront(v, out, i, o);
      continue;
    }
    // From a character's start, a lead byte at every even offset makes the
    // block a row of pairs.
    const unsigned leads = LeadingSet(InRange(v, t.firstLead, t.lastLead), 0x5555u, 0x10000u, 2);
    if (leads == 0) break;
    // Each pair's entry: the lead byte (less the first) is the high byte of the index.
    const __m128i swapped = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    alignas(16) std::uint16_t index[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_sub_epi16(swapped, _mm_set1_epi16(static_cast<short>(base))));
    unsigned taken = 0;
    for (; taken < leads; ++taken) {
      const DecodeStep& step = pairs[index[taken]];
      // Two bytes taken and one character given; anything else is the scalar code's.
      if ((step.lengths & 0xF0) != 0x20) break;
      std::memcpy(out + o, &step, sizeof step);
      o += step.lengths & 0x0F;
    }
    i += 2 * taken;
    if (taken < leads) break;
  }
  return {i, o};
}

BlockProgress FormsToAnsiSse2(const CodePageTables& t, const unsigned char* s, std::size_t n, char* out) {
  std::size_t i = 0;
  std::size_t o = 0;
  const EncodeStep* encode = t.encode.get();
  while (i + kBlock <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    if (s[i] < 0x80) {
      TakeAsciiFront(v, out, i, o);
      continue;
    }
    // A three-byte form: E1..EF, then two continuation bytes. Five fit in a
    // block. E0 forms (U+0800..U+0FFF, and the overlong ones the scalar code
    // refuses) are left to the scalar code.
    const __m128i e0 = _mm_set1_epi8(static_cast<char>(0xE0));
    const auto firsts = static_cast<std::uint32_t>(_mm_movemask_epi8(
        _mm_andnot_si128(_mm_cmpeq_epi8(v, e0),
                         _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xF0))), e0))));
    const auto continuations = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xC0))),
                                         _mm_set1_epi8(static_cast<char>(0x80)))));
    const std::uint32_t forms = firsts & (continuations >> 1) & (continuations >> 2);
    const unsigned count = LeadingSet(forms, 0x1249u, 0x8000u, 3);
    if (count == 0) break;
    unsigned taken = 0;
    for (; taken < count; ++taken) {
      const unsigned char* f = s + i + 3 * taken;
      const unsigned unit = ((f[0] & 0x0Fu) << 12) | ((f[1] & 0x3Fu) << 6) | (f[2] & 0x3Fu);
      const EncodeStep& step = encode[unit];
      // Surrogate halves are never mapped: the scalar code refuses them.
      if (!step.mapped) break;
      std::memcpy(out + o, step.bytes, 2);
      o += step.length;
    }
    i += 3 * taken;
    if (taken < count) break;
  }
  return {i, o};
}

}  // namespace quennow

#endif
