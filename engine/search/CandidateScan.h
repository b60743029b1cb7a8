#pragma once
// The first filter of the search: one pass over the text, 64 positions at a
// time, marking where a match could start and where the searchable part of
// the text ends.

#include <cstddef>
#include <cstdint>

#include "VectorForm.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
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

// How often a byte value turns up in the text users search: ASCII letters
// and spaces in any text, the lead bytes of common Chinese characters in
// UTF-8 (E4 to E9), the first-level lead bytes and the punctuation rows of
// GBK; control bytes and bytes no text of either encoding uses hardly ever.
// Only the order matters: the scan filters on the needle's least common
// probe bytes (RarestProbes), and a wrong guess costs speed, never an answer.
constexpr int ByteCommonness(unsigned char b) {
  if (b == ' ' || (b >= 'a' && b <= 'z')) return 9;
  if (b >= 0xE4 && b <= 0xE9) return 8;
  if (b == 0xA1 || b == 0xA3) return 7;
  if (b == '\n' || b == '\r' || (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z')) return 6;
  if (b >= 0x21 && b < 0x7F) return 5;
  if (b >= 0xB0 && b <= 0xD7) return 5;
  if (b >= 0x80 && b <= 0xFE) return 4;
  return b == '\t' ? 3 : 1;
}

// The two least common of the probe bytes of the candidate rule (the
// needle's first, second and last), as offsets in the needle. A block in
// which these two bytes are nowhere at their offsets of one position has no
// candidate, so most of the text is passed with two compares per byte (and
// one for NULs): in Chinese text any one byte of a character turns up in most
// 64-byte blocks, but a pair rarely does. For a needle of one or two bytes
// the two offsets may be the same.
struct ProbePair {
  std::size_t rarest = 0;
  std::size_t other = 0;
};

inline ProbePair RarestProbes(const char* needle, std::size_t length) {
  const auto commonness = [&](std::size_t at) { return ByteCommonness(static_cast<unsigned char>(needle[at])); };
  const std::size_t secondAt = length > 1 ? 1 : 0;
  const std::size_t last = length - 1;
  // Leave out the most common of the three (the last when they tie).
  if (commonness(last) >= commonness(0) && commonness(last) >= commonness(secondAt)) {
    return commonness(0) <= commonness(secondAt) ? ProbePair{0, secondAt} : ProbePair{secondAt, 0};
  }
  if (commonness(secondAt) >= commonness(0)) {
    return commonness(0) <= commonness(last) ? ProbePair{0, last} : ProbePair{last, 0};
  }
  return commonness(secondAt) <= commonness(last) ? ProbePair{secondAt, last} : ProbePair{last, secondAt};
}

#if defined(__SSE2__)
// The same answer, 16 positions a compare: a block is first tested only for
// the two rarest probe bytes (RarestProbes) and for NUL bytes, and only one
// that has either is compared in full, so a run with no match costs little more than reading
// the text. Blocks whose loads would reach past the text go to the scalar
// form.
inline CandidateBlock NextCandidateBlockSse2(const char* text, std::size_t size, std::size_t start,
                                             const char* needle, std::size_t length) {
  const std::size_t secondAt = length > 1 ? 1 : 0;
  const ProbePair probes = RarestProbes(needle, length);
  const __m128i zero = _mm_setzero_si128();
  const __m128i rarest = _mm_set1_epi8(needle[probes.rarest]);
  const __m128i other = _mm_set1_epi8(needle[probes.other]);
  const __m128i firsts = _mm_set1_epi8(needle[0]);
  const __m128i seconds = _mm_set1_epi8(needle[secondAt]);
  const __m128i lasts = _mm_set1_epi8(needle[length - 1]);
  // All three loads of the block's last lane stay inside the text.
  while (start < size && size - start >= 63 + length) {
    const char* block0 = text + start;
    __m128i any = zero;
    for (std::size_t part = 0; part < 4; ++part) {
      const char* at = block0 + 16 * part;
      const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + probes.rarest));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + probes.other));
      const __m128i pair = _mm_and_si128(_mm_cmpeq_epi8(a, rarest), _mm_cmpeq_epi8(b, other));
      any = _mm_or_si128(any, _mm_or_si128(_mm_cmpeq_epi8(head, zero), pair));
    }
    if (_mm_movemask_epi8(any) != 0) {
      CandidateBlock block;
      block.start = start;
      block.length = 64;
      // A movemask gives one bit per byte of a 16-byte part, its first byte
      // in bit 0; part k fills bits 16k to 16k + 15.
      for (std::size_t part = 0; part < 4; ++part) {
        const char* at = block0 + 16 * part;
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + secondAt));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + length - 1));
        const __m128i hits = _mm_and_si128(
            _mm_and_si128(_mm_cmpeq_epi8(head, firsts), _mm_cmpeq_epi8(next, seconds)), _mm_cmpeq_epi8(tail, lasts));
        const auto shift = 16 * part;
        block.candidates |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(hits))} << shift;
        block.nuls |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(head, zero)))} << shift;
      }
      // The probe pair alone was there: no candidate after all.
      if ((block.candidates | block.nuls) != 0) return block;
    }
    start += 64;
  }
  return NextCandidateBlockScalar(text, size, start, needle, length);
}
#endif

#if defined(__x86_64__) && defined(__SSE2__)
__attribute__((target("avx2"))) inline __m256i LoadAvx2(const char* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// The SSE2 form's answer, 32 positions a compare, for processors with AVX2
// (only this function is compiled for it; NextCandidateBlock asks the
// processor once, through VectorForm.h).
__attribute__((target("avx2"))) inline CandidateBlock NextCandidateBlockAvx2(const char* text, std::size_t size,
                                                                             std::size_t start, const char* needle,
                                                                             std::size_t length) {
  const std::size_t secondAt = length > 1 ? 1 : 0;
  const ProbePair probes = RarestProbes(needle, length);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i rarest = _mm256_set1_epi8(needle[probes.rarest]);
  const __m256i other = _mm256_set1_epi8(needle[probes.other]);
  while (start < size && size - start >= 63 + length) {
    const char* at = text + start;
    const __m256i head0 = LoadAvx2(at);
    const __m256i head1 = LoadAvx2(at + 32);
    const __m256i nuls = _mm256_or_si256(_mm256_cmpeq_epi8(head0, zero), _mm256_cmpeq_epi8(head1, zero));
    const __m256i pairs0 = _mm256_and_si256(_mm256_cmpeq_epi8(LoadAvx2(at + probes.rarest), rarest),
                                            _mm256_cmpeq_epi8(LoadAvx2(at + probes.other), other));
    const __m256i pairs1 = _mm256_and_si256(_mm256_cmpeq_epi8(LoadAvx2(at + 32 + probes.rarest), rarest),
                                            _mm256_cmpeq_epi8(LoadAvx2(at + 32 + probes.other), other));
    const __m256i any = _mm256_or_si256(nuls, _mm256_or_si256(pairs0, pairs1));
    if (!_mm256_testz_si256(any, any)) {
      const __m256i firsts = _mm256_set1_epi8(needle[0]);
      const __m256i seconds = _mm256_set1_epi8(needle[secondAt]);
      const __m256i lasts = _mm256_set1_epi8(needle[length - 1]);
      CandidateBlock block;
      block.start = start;
      block.length = 64;
      for (std::size_t half = 0; half < 2; ++half) {
        const char* from = at + 32 * half;
        const __m256i head = half == 0 ? head0 : head1;
        const __m256i hits = _mm256_and_si256(
            _mm256_and_si256(_mm256_cmpeq_epi8(head, firsts), _mm256_cmpeq_epi8(LoadAvx2(from + secondAt), seconds)),
            _mm256_cmpeq_epi8(LoadAvx2(from + length - 1), lasts));
        const auto shift = 32 * half;
        block.candidates |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(hits))} << shift;
        block.nuls |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(head, zero)))}
                      << shift;
      }
      if ((block.candidates | block.nuls) != 0) return block;
    }
    start += 64;
  }
  return NextCandidateBlockScalar(text, size, start, needle, length);
}

#endif

inline CandidateBlock NextCandidateBlock(const char* text, std::size_t size, std::size_t start, const char* needle,
                                         std::size_t length) {
#if defined(__x86_64__) && defined(__SSE2__)
  static const bool avx2 = VectorFormSupported(VectorForm::Avx2);
  if (avx2) return NextCandidateBlockAvx2(text, size, start, needle, length);
  return NextCandidateBlockSse2(text, size, start, needle, length);
#elif defined(__SSE2__)
  return NextCandidateBlockSse2(text, size, start, needle, length);
#else
  return NextCandidateBlockScalar(text, size, start, needle, length);
#endif
}

}  // namespace quennow
