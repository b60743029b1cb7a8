#pragma once
// Finding the occurrences of a search text under the character rule of the
// code page: where the needle matches in front of the first NUL byte, not
// overlapping an earlier occurrence, and not behind an odd run of lead bytes.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "AnsiCodePage.h"
#include "ByteText.h"
#include "CandidateScan.h"
#include "LeadByteRun.h"

namespace quennow {

// Bit i set when the run of set bits of `lead` that ends at bit i has odd
// length. `runBeforeOdd` says whether the run that bit 0 continues (the lead
// bytes in front of the block) has odd length. Bit-parallel: a run that
// starts on an even bit has odd length at its even bits, one that starts on
// an odd bit at its odd bits; adding a run's lowest bit to it clears the run
// by carrying, which picks out the runs that start on even bits.
inline std::uint64_t OddRunEnds(std::uint64_t lead, bool runBeforeOdd) {
  constexpr std::uint64_t kEvenBits = 0x5555555555555555;
  const std::uint64_t starts = lead & ~(lead << 1);
  std::uint64_t evenStarts = starts & kEvenBits;
  // A run continuing from in front of the block behaves as one starting on an
  // even bit when the part in front is of even length.
  if (runBeforeOdd) evenStarts &= ~std::uint64_t{1};
  const std::uint64_t inEvenRuns = lead & ~(lead + evenStarts);
  return (inEvenRuns & kEvenBits) | (lead & ~inEvenRuns & ~kEvenBits);
}

// Where the search stands: the end of the last occurrence, and the parity of
// the run of lead bytes (counted from there) that ends at `known`.
struct SearchState {
  std::size_t restStart = 0;
  std::size_t known = 0;
  bool knownOdd = false;

  // Whether an odd number of lead bytes, counted back no further than
  // restStart, stands in front of p (known <= p); p becomes the known point.
  bool OddRunBefore(std::size_t p, LeadByteRun& leadRun) {
    const std::size_t run = leadRun.Before(p, known);
    const bool odd = run < p - known ? (run & 1) != 0 : (((p - known) & 1) != 0) != knownOdd;
    known = p;
    knownOdd = odd;
    return odd;
  }

  void Accepted(std::size_t end) {
    restStart = end;
    known = end;
    knownOdd = false;
  }
};

// Comparisons of failed candidates allowed before the text passed has to pay
// for them (see ForEachOccurrence).
inline constexpr std::size_t kFreeComparisonWork = std::size_t{1} << 16;

// The search after the fast path gave up: memmem to find matches, and after a
// rejected match KMP from its end (a rejected match may overlap the next one,
// and restarting behind it would compare the overlapping bytes again for
// every candidate, which is quadratic for a periodic needle in periodic
// text). Linear for every input.
void SearchRestLinearly(const char* text, std::size_t size, const ByteText& needle, std::size_t from,
                        SearchState& state, LeadByteRun& leadRun, void (*occurrence)(void* context, std::size_t p),
                        void* context);

// Calls occurrence(p) for every occurrence, from the left, in a text of
// `size` bytes. The callback may overwrite bytes before p + m: the search
// never looks behind the end of the last occurrence again.
//
// Most of the text is passed 64 bytes at a time: NextCandidateBlock marks
// where the needle's first, second and last bytes agree; OddRunEnds marks, for
// all 64 positions at once, which stand behind an odd run of lead bytes (a
// match there is no occurrence, so it need not even be compared). Only the
// others are compared in full. A long needle whose ends match everywhere
// (aaa...ba in aaaa...) would make that a long comparison at every
// position; once failed comparisons outweigh the text passed (`freeWork` is
// what is allowed before), the rest is searched by SearchRestLinearly.
//
// `oddRunAtStart`: the text is the rest of a longer one, and an odd run of
// lead bytes (counted from the end of the last occurrence) stands in front
// of s[0].
template <typename OnOccurrence>
void ForEachOccurrence(const AnsiLeadByteSet& leadBytes, const char* s, std::size_t size, const ByteText& search,
                       OnOccurrence occurrence, std::size_t freeWork = kFreeComparisonWork,
                       bool oddRunAtStart = false) {
  const std::size_t m = search.size();
  if (m == 0 || size == 0) return;
  // Every occurrence lies in front of the first NUL byte of the text, so a
  // search text holding one has none.
  if (std::memchr(search.data(), 0, m) != nullptr) return;
  LeadByteRun leadRun(leadBytes, reinterpret_cast<const unsigned char*>(s), size);
  SearchState state;
  state.knownOdd = oddRunAtStart;
  std::size_t failedWork = 0;
  std::size_t pos = 0;
  while (pos < size) {
    CandidateBlock block = NextCandidateBlock(s, size, pos, search.data(), m);
    if (block.length == 0) return;
    pos = block.start;
    const bool endsHere = block.nuls != 0;
    // A match holds no NUL, so one in front of the first NUL ends in front of it.
    if (endsHere) block.candidates &= (std::uint64_t{1} << std::countr_zero(block.nuls)) - 1;
    std::size_t next = pos + block.length;
    bool accepted = false;
    if (block.candidates != 0) {
      const bool runOdd = state.OddRunBefore(pos, leadRun);
      const std::uint64_t ends = OddRunEnds(leadRun.Mask(pos, block.length), runOdd);
      const std::uint64_t oddBefore = (ends << 1) | (runOdd ? 1 : 0);
      std::uint64_t open = block.candidates & ~oddBefore;
      while (open != 0) {
        const std::size_t p = pos + static_cast<std::size_t>(std::countr_zero(open));
        if (std::memcmp(s + p + 1, search.data() + 1, m - 1) == 0) {
          occurrence(p);
          state.Accepted(p + m);
          next = p + m;
          accepted = true;
          break;
        }
        open &= open - 1;
        failedWork += m;
        if (failedWork > 2 * p + freeWork) {
          // The state holds the run in front of pos, which no occurrence has cut since.
          auto call = [](void* context, std::size_t at) { (*static_cast<OnOccurrence*>(context))(at); };
          SearchRestLinearly(s, size, search, p + 1, state, leadRun, call, &occurrence);
          return;
        }
      }
      if (!accepted) {
        state.known = pos + block.length;
        state.knownOdd = ((ends >> (block.length - 1)) & 1) != 0;
      }
    }
    if (endsHere && !accepted) return;
    pos = next;
  }
}

}  // namespace quennow
