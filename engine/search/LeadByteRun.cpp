/*
 * Classifies text bytes as lead bytes or not, up to 64 at a time, into a word with one bit per
 * byte. The constructor reduces the set to byte ranges that Mask can compare sixteen bytes at
 * once; otherwise Mask asks the set about each byte. Remember stores the masks of two chunks for
 * the walk back in Before.
 */
#include "LeadByteRun.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quennow {

LeadByteRun::LeadByteRun(const AnsiLeadByteSet& leadBytes, const unsigned char* text, std::size_t size)
    : leadBytes_(leadBytes), text_(text), size_(size) {
  std::size_t ranges = 0;
  for (unsigned b = 0; b < 256; ++b) {
    const bool lead = leadBytes.Contains(static_cast<unsigned char>(b));
    const bool starts = lead && (b == 0 || !leadBytes.Contains(static_cast<unsigned char>(b - 1)));
    if (starts && ++ranges > first_.size()) return;  // more ranges: byte by byte
    if (starts) first_[ranges - 1] = static_cast<unsigned char>(b);
    // Overwritten by each further lead byte, so it ends as the range's last: leads 81-9F and E0-FC
    // give first_ {81, E0} and last_ {9F, FC}.
    if (lead) last_[ranges - 1] = static_cast<unsigned char>(b);
  }
  byRanges_ = true;
}

std::uint64_t LeadByteRun::Mask(std::size_t start, std::size_t count) const {
  std::uint64_t mask = 0;
#if defined(__SSE2__)
  // The four loads read exactly 64 bytes, so a shorter count takes the loop below and stays inside
  // the text.
  if (byRanges_ && count == 64) {
    for (std::size_t part = 0; part < 4; ++part) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text_ + start + 16 * part));
      __m128i lead = _mm_setzero_si128();
      for (std::size_t r = 0; r < first_.size(); ++r) {
        // first <= b <= last, unsigned: max(b, first) == b and min(b, last) == b.
        const __m128i low = _mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(static_cast<char>(first_[r]))), bytes);
        const __m128i high = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(static_cast<char>(last_[r]))), bytes);
        lead = _mm_or_si128(lead, _mm_and_si128(low, high));
      }
      mask |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(lead))) << (16 * part);
    }
    return mask;
  }
#endif
  for (std::size_t i = 0; i < count; ++i) {
    if (leadBytes_.Contains(text_[start + i])) mask |= std::uint64_t{1} << i;
  }
  return mask;
}

std::uint64_t LeadByteRun::Remember(std::size_t chunk) {
  // Keep the higher-numbered chunk in slot 0: the text is asked about in
  // increasing order, with short looks back.
  const std::size_t begin = chunk * 64;
  // With size_ 100, chunk 1 covers 36 bytes and its upper 28 bits stay zero.
  const std::uint64_t mask = Mask(begin, size_ - begin < 64 ? size_ - begin : 64);
  // SIZE_MAX marks an empty slot, which no chunk exceeds, hence the separate test. Chunks 5, 4, 6
  // leave 6 and 5.
  if (cachedChunk_[0] == SIZE_MAX || chunk > cachedChunk_[0]) {
    cachedChunk_[1] = cachedChunk_[0];
    cachedMask_[1] = cachedMask_[0];
    cachedChunk_[0] = chunk;
    cachedMask_[0] = mask;
  } else {
    cachedChunk_[1] = chunk;
    cachedMask_[1] = mask;
  }
  return mask;
}

}  // namespace quennow
