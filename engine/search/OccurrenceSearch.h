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

// How the search reads its masks
//
// The text is looked at 64 positions at a time, one 64-bit word per
// question, bit i standing for position start + i (bit 0 is the first byte,
// so a word reads "backwards" when written as a number):
//
//   candidates  the needle's first, second and last bytes are there
//               (NextCandidateBlock, CandidateScan.h);
//   nuls        a NUL byte is there: the search ends at the first one;
//   lead        the byte there is a lead byte of the code page
//               (LeadByteRun::Mask);
//   ends        an odd run of lead bytes ends there (OddRunEnds below);
//   oddBefore   an odd run of lead bytes ends directly in front: ends moved
//               up one bit, with bit 0 taken from the run in front of the
//               block (the search state carries it).
//
// Why odd runs: a lead byte begins a double-byte character and the byte
// after it, whatever it is, ends it. In a run of lead bytes the first one
// begins a character, the second ends it, the third begins the next, and so
// on; so the byte behind a run of odd length is the second byte of a
// character, and a match starting there would cut one in half. Runs are
// counted from the end of the last occurrence, where a character begins.
//
// Worked example, 12 positions, bit 0 first:
//
//   bit          0 1 2 3 4 5 6 7 8 9 10 11
//   lead         0 0 1 1 1 0 0 1 1 0 1  0     runs 2-4, 7-8, 10
//   starts       0 0 1 0 0 0 0 1 0 0 1  0     lead & ~(lead << 1)
//   evenStarts   0 0 1 0 0 0 0 0 0 0 1  0     starts on even bits
//   lead + evenStarts
//                0 0 0 0 0 1 0 1 1 0 0  1     the carry clears runs 2-4 and
//                                             10 and leaves run 7-8 alone
//   inEvenRuns   0 0 1 1 1 0 0 0 0 0 1  0     lead & ~(lead + evenStarts)
//   ends         0 0 1 0 1 0 0 1 0 0 1  0     even bits of even-start runs,
//                                             odd bits of the others
//   oddBefore    0 0 0 1 0 1 0 0 1 0 0  1     ends << 1, bit 0 from in front
//
// A match at 3, 5, 8 or 11 would begin on the second byte of the
// characters 2-3, 4-5, 7-8 and 10-11, so only candidates at the other
// positions are compared.

// Bit i set when the run of lead bytes that ends at bit i has odd length:
// the `ends` mask above. `runBeforeOdd` says whether the run that bit 0
// continues (the lead bytes in front of the block) has odd length.
//
// Bit-parallel, without a loop over the runs: a run that starts on an even
// bit has odd length at its even bits, one that starts on an odd bit at its
// odd bits. Adding a run's lowest bit to it clears the whole run by
// carrying (the carry stops in the byte behind the run, which is no lead
// byte), so the lead bits that adding the even starts clears are exactly the
// runs that start on even bits (`inEvenRuns`).
inline std::uint64_t OddRunEnds(std::uint64_t lead, bool runBeforeOdd) {
  constexpr std::uint64_t kEvenBits = 0x5555555555555555;
  const std::uint64_t starts = lead & ~(lead << 1);
  std::uint64_t evenStarts = starts & kEvenBits;
  // A run continuing from in front of the block behaves as one starting on
  // an odd bit (bit -1) when the part in front is of odd length: its bit 0
  // then ends an even run.
  if (runBeforeOdd) evenStarts &= ~std::uint64_t{1};
  const std::uint64_t inEvenRuns = lead & ~(lead + evenStarts);
  return (inEvenRuns & kEvenBits) | (lead & ~inEvenRuns & ~kEvenBits);
}

// Bit i set when an odd run of lead bytes ends directly in front of position
// i: the `oddBefore` mask above. A match there would begin on the second
// byte of a character, so it is no occurrence. Bit 0's front is the last byte
// of the previous block, whose run `runBeforeOdd` describes.
inline std::uint64_t StartsBehindOddRun(std::uint64_t oddRunEnds, bool runBeforeOdd) {
  return (oddRunEnds << 1) | (runBeforeOdd ? 1 : 0);
}

// Where the search stands: the end of the last occurrence (`restStart`,
// where a character begins, so runs are counted from there), and the parity
// of the run of lead bytes that ends at `known`, a point the search has
// already classified. Remembering that parity lets the next question walk
// back only to `known` instead of to the start of the run, which in GBK text
// can be most of the text.
class SearchState {
 public:
  // The search starts at `start`, where a character begins or (for a text
  // that is the rest of a longer one) where `oddRunInFront` says whether an
  // odd run of lead bytes, counted from the end of the last occurrence,
  // stands directly in front.
  SearchState(std::size_t start, bool oddRunInFront)
      : restStart_(start), known_(start), knownOdd_(oddRunInFront) {}

  // Whether an odd number of lead bytes, counted back no further than the
  // last occurrence's end, stands directly in front of p (p at or behind the
  // known point); p becomes the known point.
  bool OddRunBefore(std::size_t p, LeadByteRun& leadRun) {
    const std::size_t run = leadRun.Before(p, known_);
    // The walk back reached known ground: every byte from known_ to p is a
    // lead byte, so the run goes on in front of known_ with the parity
    // remembered there.
    const bool reachedKnown = run == p - known_;
    const bool odd = reachedKnown ? (((p - known_) & 1) != 0) != knownOdd_ : (run & 1) != 0;
    known_ = p;
    knownOdd_ = odd;
    return odd;
  }

  // The search has classified every byte in front of `end`: an odd run of
  // lead bytes ends at end - 1 or not.
  void Passed(std::size_t end, bool oddRunAtEnd) {
    known_ = end;
    knownOdd_ = oddRunAtEnd;
  }

  // An occurrence ends at `end`: nothing in front of it is looked at again,
  // and a character begins there.
  void Accepted(std::size_t end) {
    restStart_ = end;
    known_ = end;
    knownOdd_ = false;
  }

  // The end of the last occurrence (before the first, where the search started).
  std::size_t RestStart() const { return restStart_; }

 private:
  std::size_t restStart_;
  std::size_t known_;
  bool knownOdd_;
};

// Whether the failed comparisons have outweighed the text passed, so the
// fast path has to give way to SearchRestLinearly. A failed candidate is
// charged the needle's full length m (memcmp may stop sooner). While the
// charge stays within two bytes per byte passed (`passed`, the candidate's
// position) plus `freeWork`, the failed comparisons of the fast path come to
// at most twice the text's length plus freeWork plus one needle, and the
// linear rest adds a linear cost after it: the whole search is linear for
// every input. Any constant factor keeps that bound; the factor only sets
// how much failed comparing the fast path may do per byte passed before it
// gives way.
inline bool ComparisonsOutweighText(std::size_t failedWork, std::size_t passed, std::size_t freeWork) {
  return failedWork > 2 * passed + freeWork;
}

// Comparisons of failed candidates allowed before the text passed has to pay
// for them (see ForEachOccurrence).
inline constexpr std::size_t kFreeComparisonWork = std::size_t{1} << 16;

// The search after the fast path gave up: memmem to find matches, and after a
// rejected match KMP from its end (a rejected match may overlap the next one,
// and restarting behind it would compare the overlapping bytes again for
// every candidate, which is quadratic for a periodic needle in periodic
// text). Linear for every input. Returns whether a NUL byte stands at or
// behind `from`.
bool SearchRestLinearly(const char* text, std::size_t size, const ByteText& needle, std::size_t from,
                        SearchState& state, LeadByteRun& leadRun, void (*occurrence)(void* context, std::size_t p),
                        void* context);

// The search on a page with four-byte characters (GB18030), where a run of
// lead bytes says nothing about where characters begin (81 30 81 30 is one
// character, 81 40 81 40 two): the matches from MatchFinder's linear search,
// each kept where a cursor that walks the text's characters forward, never
// back, stands on it. Linear for every input. The text starts on a
// character. Returns whether it holds a NUL byte.
bool SearchByCharacters(const AnsiLeadByteSet& leadBytes, const char* text, std::size_t size, const ByteText& needle,
                        void (*occurrence)(void* context, std::size_t p), void* context);

// Calls occurrence(p) for every occurrence, from the left, in a text of
// `size` bytes. The callback may overwrite bytes before p + m: the search
// never looks behind the end of the last occurrence again.
//
// Most of the text is passed 64 bytes at a time (see "How the search reads its
// masks" above): NextCandidateBlock marks where the needle's first,
// second and last bytes agree; OddRunEnds marks, for all 64 positions at
// once, which stand behind an odd run of lead bytes (a match there is no
// occurrence, so it need not even be compared). Only the others are
// compared in full. A long needle whose ends match everywhere
// (aaa...ba in aaaa...) would make that a long comparison at every
// position; once failed comparisons outweigh the text passed (`freeWork` is
// what is allowed before), the rest is searched by SearchRestLinearly.
//
// `oddRunAtStart`: the text is the rest of a longer one, and an odd run of
// lead bytes (counted from the end of the last occurrence) stands in front
// of s[0]. On a page with four-byte characters the text must start on a
// character instead (SearchByCharacters), and this is false.
//
// Returns whether the text holds a NUL byte (the search passes every byte up
// to the first one anyway, so a caller that needs to know reads the text
// once).
template <typename OnOccurrence>
bool ForEachOccurrence(const AnsiLeadByteSet& leadBytes, const char* s, std::size_t size, const ByteText& search,
                       OnOccurrence occurrence, std::size_t freeWork = kFreeComparisonWork,
                       bool oddRunAtStart = false) {
  const std::size_t m = search.size();
  if (size == 0) return false;
  // Every occurrence lies in front of the first NUL byte of the text, so a
  // search text holding one has none.
  if (m == 0 || std::memchr(search.data(), 0, m) != nullptr) return std::memchr(s, 0, size) != nullptr;
  if (leadBytes.FourByteForms()) {
    auto call = [](void* context, std::size_t at) { (*static_cast<OnOccurrence*>(context))(at); };
    return SearchByCharacters(leadBytes, s, size, search, call, &occurrence);
  }
  LeadByteRun leadRun(leadBytes, reinterpret_cast<const unsigned char*>(s), size);
  SearchState state(0, oddRunAtStart);
  std::size_t failedWork = 0;
  std::size_t pos = 0;
  while (pos < size) {
    CandidateBlock block = NextCandidateBlock(s, size, pos, search.data(), m);
    // The blocks passed held no NUL byte, nor did those searched before.
    if (block.length == 0) return false;
    pos = block.start;
    const bool endsHere = block.nuls != 0;
    // A match holds no NUL, so one in front of the first NUL ends in front of it.
    if (endsHere) block.candidates &= (std::uint64_t{1} << std::countr_zero(block.nuls)) - 1;
    std::size_t next = pos + block.length;
    bool accepted = false;
    if (block.candidates != 0) {
      const bool runOdd = state.OddRunBefore(pos, leadRun);
      const std::uint64_t ends = OddRunEnds(leadRun.Mask(pos, block.length), runOdd);
      std::uint64_t open = block.candidates & ~StartsBehindOddRun(ends, runOdd);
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
        if (ComparisonsOutweighText(failedWork, p, freeWork)) {
          // The state holds the run in front of pos, which no occurrence has cut since.
          auto call = [](void* context, std::size_t at) { (*static_cast<OnOccurrence*>(context))(at); };
          // No NUL byte stands in front of p + 1.
          return SearchRestLinearly(s, size, search, p + 1, state, leadRun, call, &occurrence);
        }
      }
      // Without an occurrence the block's runs stand as classified: the next
      // block's run goes on from the one ending at its last byte.
      if (!accepted) state.Passed(pos + block.length, ((ends >> (block.length - 1)) & 1) != 0);
    }
    // An occurrence in this block ends in front of its NUL byte, which the
    // next block then finds again.
    if (endsHere && !accepted) return true;
    pos = next;
  }
  return false;
}

}  // namespace quennow
