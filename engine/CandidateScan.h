#pragma once
// The first filter of the search: one pass over the text, 64 positions at a
// time, marking where a match could start and where the searchable part of
// the text ends.

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quennow {

// Up to 64 positions from `start`: bit i stands for position start + i.
// These are the `candidates` and `nuls` masks of the search; "How the search
// reads its masks" in OccurrenceSearch.h says how they meet the lead bytes.
struct CandidateBlock {
  std::size_t start = 0;
  std::size_t length = 0;        // positions covered: 64, fewer at the end of the text, 0 past it
  std::uint64_t candidates = 0;  // the needle's first, second and last bytes are there
  std::uint64_t nuls = 0;        // a NUL byte is there
};

// A candidate is a position p with p + length <= size whose bytes p, p + 1
// and p + length - 1 equal the needle's (for a needle of one byte, the one
// byte): only the bytes between still need comparing, and in ordinary text
// three bytes rarely agree by chance. `needle` holds `length` >= 1 bytes.
//
// Returns the first of the blocks start, start + 64, ... that has a
// candidate or a NUL byte, or one of length 0 at the end of the text.
//
// This is the reference form, a byte at a time; it also scans the end of
// the text, where the vector form's loads would reach past it, and is all
// there is on processors without SSE2.
inline CandidateBlock NextCandidateBlockScalar(const char* text, std::size_t size, std::size_t start,
                                               const char* needle, std::size_t length) {
  const char first = needle[0];
  const std::size_t secondAt = length > 1 ? 1 : 0;
  const char second = needle[secondAt];
  const char last = needle[length - 1];
  CandidateBlock block;
  for (; start < size; start += 64) {
    block.start = start;
    block.length = size - start < 64 ? size - start : 64;
    for (std::size_t i = 0; i < block.length; ++i) {
      const std::size_t p = start + i;
      if (text[p] == '\0') block.nuls |= std::uint64_t{1} << i;
      if (p + length <= size && text[p] == first && text[p + secondAt] == second && text[p + length - 1] == last) {
        block.candidates |= std::uint64_t{1} << i;
      }
    }
    if ((block.candidates | block.nuls) != 0) return block;
  }
  return CandidateBlock{size, 0, 0, 0};
}

#if defined(__SSE2__)
// The same answer, 16 positions a compare: blocks without a candidate or a
// NUL byte are passed with one test for all 64 positions, so a run with no
// match costs little more than reading the text. Blocks whose loads would
// reach past the text go to the scalar form.
inline CandidateBlock NextCandidateBlockSse2(const char* text, std::size_t size, std::size_t start,
                                             const char* needle, std::size_t length) {
  const std::size_t secondAt = length > 1 ? 1 : 0;
  const __m128i zero = _mm_setzero_si128();
  const __m128i firsts = _mm_set1_epi8(needle[0]);
  const __m128i seconds = _mm_set1_epi8(needle[secondAt]);
  const __m128i lasts = _mm_set1_epi8(needle[length - 1]);
  // All three loads of the block's last lane stay inside the text.
  while (start < size && size - start >= 63 + length) {
    __m128i hits[4];
    __m128i nuls[4];
    __m128i any = zero;
    for (std::size_t part = 0; part < 4; ++part) {
      const char* at = text + start + 16 * part;
      const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + secondAt));
      const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + length - 1));
      hits[part] = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(head, firsts), _mm_cmpeq_epi8(next, seconds)),
                                 _mm_cmpeq_epi8(tail, lasts));
      nuls[part] = _mm_cmpeq_epi8(head, zero);
      any = _mm_or_si128(any, _mm_or_si128(hits[part], nuls[part]));
    }
    if (_mm_movemask_epi8(any) != 0) {
      CandidateBlock block;
      block.start = start;
      block.length = 64;
      // A movemask gives one bit per byte of a 16-byte part, its first byte
      // in bit 0; part k fills bits 16k to 16k + 15.
      for (std::size_t part = 0; part < 4; ++part) {
        const auto shift = 16 * part;
        block.candidates |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(hits[part]))} << shift;
        block.nuls |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(nuls[part]))} << shift;
      }
      return block;
    }
    start += 64;
  }
  return NextCandidateBlockScalar(text, size, start, needle, length);
}
#endif

inline CandidateBlock NextCandidateBlock(const char* text, std::size_t size, std::size_t start, const char* needle,
                                         std::size_t length) {
#if defined(__SSE2__)
  return NextCandidateBlockSse2(text, size, start, needle, length);
#else
  return NextCandidateBlockScalar(text, size, start, needle, length);
#endif
}

}  // namespace quennow
