#include "OccurrenceSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CodePages.h"
#include "ReferenceReplace.h"
#include "TempDir.h"
#include "VectorForm.h"

namespace quennow {
namespace {

using testing::Gbk;
using testing::Hex;
using testing::ReferenceReplaceAll;
using testing::ToHex;

std::string RandomText(std::mt19937& rng, std::size_t size, const std::string& alphabet) {
  std::string text(size, '\0');
  for (char& c : text) c = alphabet[rng() % alphabet.size()];
  return text;
}

// The block the definition gives: bit i for position start + i.
CandidateBlock LiteralBlock(const std::string& text, std::size_t start, const std::string& needle) {
  const std::size_t m = needle.size();
  CandidateBlock block;
  block.start = start;
  block.length = std::min<std::size_t>(64, text.size() - start);
  for (std::size_t i = 0; i < block.length; ++i) {
    const std::size_t p = start + i;
    const std::size_t second = m > 1 ? 1 : 0;
    if (p + m <= text.size() && text[p] == needle[0] && text[p + second] == needle[second] &&
        text[p + m - 1] == needle[m - 1]) {
      block.candidates |= std::uint64_t{1} << i;
    }
    if (text[p] == '\0') block.nuls |= std::uint64_t{1} << i;
  }
  return block;
}

// Each form of the scan (the scalar one runs alone on processors without
// SSE2, and on x86-64 only for the end of a text) is held to the definition.
using BlockScan = CandidateBlock (*)(const char*, std::size_t, std::size_t, const char*, std::size_t);
struct ScanForm {
  const char* name;
  BlockScan scan;
  VectorForm needs = VectorForm::Scalar;
};

class CandidateScanForms : public ::testing::TestWithParam<ScanForm> {
 protected:
  void SetUp() override {
    if (!VectorFormSupported(GetParam().needs)) GTEST_SKIP() << "this processor lacks " << GetParam().name;
  }
};

INSTANTIATE_TEST_SUITE_P(NextCandidateBlock, CandidateScanForms,
                         ::testing::Values(ScanForm{"Scalar", &NextCandidateBlockScalar},
#if defined(__SSE2__)
                                           ScanForm{"Sse2", &NextCandidateBlockSse2},
#endif
#if defined(__x86_64__) && defined(__SSE2__)
                                           ScanForm{"Avx2", &NextCandidateBlockAvx2, VectorForm::Avx2},
#endif
                                           ScanForm{"Chosen", &NextCandidateBlock}),
                         [](const auto& info) { return std::string(info.param.name); });

// Random texts of `textAlphabet` and needles of `needleAlphabet`, every
// start: the scan must give the block the definition gives.
void ExpectFirstBlocks(BlockScan scan, std::mt19937& rng, const std::string& textAlphabet,
                       const std::string& needleAlphabet, std::size_t maxNeedle) {
  const std::string text = RandomText(rng, rng() % 300, textAlphabet);
  const std::string needle = RandomText(rng, 1 + rng() % maxNeedle, needleAlphabet);
  for (std::size_t start = 0; start <= text.size(); ++start) {
    CandidateBlock expected{text.size(), 0, 0, 0};
    for (std::size_t s = start; s < text.size(); s += 64) {
      const CandidateBlock block = LiteralBlock(text, s, needle);
      if ((block.candidates | block.nuls) != 0) {
        expected = block;
        break;
      }
    }
    const CandidateBlock got = scan(text.data(), text.size(), start, needle.data(), needle.size());
    ASSERT_EQ(got.start, expected.start) << "start " << start << " text " << ToHex(text) << " needle " << ToHex(needle);
    ASSERT_EQ(got.length, expected.length) << "start " << start;
    ASSERT_EQ(got.candidates, expected.candidates) << "start " << start;
    ASSERT_EQ(got.nuls, expected.nuls) << "start " << start;
  }
}

// Every start and needle length near the ends of a text, so that the
// vectorised blocks, the short blocks at the end and the bytewise part for
// needles reaching past the last lane all meet hits in every lane, and
// blocks without any are passed over.
TEST_P(CandidateScanForms, GivesTheFirstBlockWithAHit) {
  std::mt19937 rng(1216);
  for (int round = 0; round < 400; ++round) {
    // Sparse hits, so that many blocks are empty.
    const std::string alphabet = round % 2 == 0 ? std::string("aab\xB0\0", 5) : std::string(30, 'c') + "ab" + '\0';
    ExpectFirstBlocks(GetParam().scan, rng, alphabet, std::string("ab\xB0", 3), 12);
    if (HasFatalFailure()) return;
  }
}

// The vector forms first look for the two least common of the needle's
// first, second and last bytes: whichever two those are, blocks where only
// that pair (or one of its bytes) agrees are passed, and the block with a
// full candidate is found.
TEST_P(CandidateScanForms, FindsCandidatesWhicheverProbeBytesAreRarest) {
  struct Case {
    const char* name;
    std::string textAlphabet;
    std::string needleAlphabet;
  };
  // Bytes of each kind of commonness: a letter, a UTF-8 lead byte of
  // Chinese, GBK punctuation, a GBK lead byte, a continuation byte, a
  // control byte.
  const std::string mixed("a\xE6\xA3\xBE\x97\x01", 6);
  const std::vector<Case> cases = {
      {"rare bytes in a common text", std::string(40, 'a') + mixed, mixed},
      {"common bytes in a rare text", std::string(20, '\x01') + mixed + '\0', mixed},
      {"equally common bytes", "abcd", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(2023);
    for (int round = 0; round < 300; ++round) {
      ExpectFirstBlocks(GetParam().scan, rng, c.textAlphabet, c.needleAlphabet, 5);
      if (HasFatalFailure()) return;
    }
  }
}

TEST_P(CandidateScanForms, NeverReadsPastTheText) {
  // Under AddressSanitizer a read past the end of the heap block fails here.
  for (std::size_t size = 1; size <= 150; ++size) {
    auto heap = std::make_unique<char[]>(size);
    std::fill(heap.get(), heap.get() + size, 'a');
    for (const std::size_t m : {std::size_t{1}, std::size_t{2}, std::size_t{17}, size, size + 1}) {
      const std::string needle(m, 'a');
      const CandidateBlock block = GetParam().scan(heap.get(), size, 0, needle.data(), m);
      const std::size_t fits = m > size ? 0 : size - m + 1;  // positions where the needle fits
      EXPECT_EQ(static_cast<std::size_t>(std::popcount(block.candidates)), std::min<std::size_t>(fits, 64));
      EXPECT_EQ(block.length, fits == 0 ? 0 : std::min<std::size_t>(size, 64));
    }
  }
}

// The definition: walk back from each position, counting.
std::uint64_t LiteralOddRunEnds(std::uint64_t lead, bool runBeforeOdd) {
  std::uint64_t ends = 0;
  for (int i = 0; i < 64; ++i) {
    if (((lead >> i) & 1) == 0) continue;
    int run = 0;
    int j = i;
    while (j >= 0 && ((lead >> j) & 1) != 0) {
      ++run;
      --j;
    }
    if (j < 0 && runBeforeOdd) ++run;  // continues the odd run in front
    if (run % 2 == 1) ends |= std::uint64_t{1} << i;
  }
  return ends;
}

TEST(OddRunEnds, AgreesWithCountingBack) {
  std::mt19937_64 rng(64);
  const std::uint64_t fixed[] = {0, ~std::uint64_t{0}, 1, std::uint64_t{1} << 63, 0x5555555555555555,
                                 0xAAAAAAAAAAAAAAAA, 0x00FF00FF00FF00FF, 0xFFFFFFFF00000000};
  for (int i = 0; i < 20000; ++i) {
    // Long runs as well as short ones: AND or OR several random words.
    std::uint64_t lead = i < 8 ? fixed[i] : rng();
    if (i % 3 == 1) lead |= rng() | rng();
    if (i % 3 == 2) lead &= rng() & rng();
    for (const bool before : {false, true}) {
      ASSERT_EQ(OddRunEnds(lead, before), LiteralOddRunEnds(lead, before))
          << std::hex << "lead " << lead << " runBeforeOdd " << before;
    }
  }
}

// Lead sets of one range (GBK), two ranges (as Shift-JIS has) and more
// (tested byte by byte).
std::vector<AnsiLeadByteSet> LeadSets() {
  AnsiLeadByteSet twoRanges, scattered;
  for (int b = 0x81; b <= 0x9F; ++b) twoRanges.Add(static_cast<unsigned char>(b));
  for (int b = 0xE0; b <= 0xFC; ++b) twoRanges.Add(static_cast<unsigned char>(b));
  for (int b = 0x80; b < 0x100; b += 3) scattered.Add(static_cast<unsigned char>(b));
  return {Gbk().LeadBytes(), twoRanges, scattered};
}

TEST(LeadByteRun, MasksAndRunsAgreeWithTheSet) {
  std::mt19937 rng(33);
  for (const AnsiLeadByteSet& set : LeadSets()) {
    for (int round = 0; round < 50; ++round) {
      // Mostly high bytes, so runs are long and cross 64-byte chunks.
      std::string text(rng() % 400, '\0');
      for (char& c : text) c = static_cast<char>(rng() % 9 == 0 ? rng() % 0x80 : 0x80 + rng() % 0x80);
      const auto* u = reinterpret_cast<const unsigned char*>(text.data());
      LeadByteRun run(set, u, text.size());
      for (std::size_t start = 0; start < text.size(); start += 1 + rng() % 5) {
        const std::size_t count = std::min<std::size_t>(64, text.size() - start);
        std::uint64_t expected = 0;
        for (std::size_t i = 0; i < count; ++i) expected |= std::uint64_t{set.Contains(u[start + i])} << i;
        ASSERT_EQ(run.Mask(start, count), expected) << "start " << start;
      }
      for (std::size_t p = 0; p <= text.size(); p += 1 + rng() % 7) {
        const std::size_t stop = p - std::min<std::size_t>(p, rng() % 300);
        std::size_t j = p;
        while (j > stop && set.Contains(u[j - 1])) --j;
        ASSERT_EQ(run.Before(p, stop), p - j) << "p " << p << " stop " << stop;
      }
    }
  }
}

// With no comparisons allowed for free, the search leaves the fast path at the
// first failed comparison, so the linear rest (memmem, KMP after rejections)
// meets every kind of input too. Both budgets must agree with the reference.
TEST(ForEachOccurrence, EveryBudgetAgreesWithReference) {
  std::mt19937 rng(5150);
  const std::string alphabet = Hex("B0 C1 61 61 62 00");
  const std::string noNul = Hex("B0 C1 61 61 62");
  for (const AnsiLeadByteSet& set : LeadSets()) {
    for (int i = 0; i < 6000; ++i) {
      const std::string text = RandomText(rng, rng() % 160, i % 4 == 0 ? alphabet : noNul);
      const std::string search = RandomText(rng, 1 + rng() % 6, noNul);
      const std::string expected = ToHex(ReferenceReplaceAll(set, text, search, "Z"));
      for (const std::size_t freeWork : {kFreeComparisonWork, std::size_t{0}}) {
        std::string replaced;
        std::size_t copied = 0;
        ForEachOccurrence(
            set, text.data(), text.size(), search,
            [&](std::size_t p) {
              replaced += text.substr(copied, p - copied) + "Z";
              copied = p + search.size();
            },
            freeWork);
        replaced += text.substr(copied);
        ASSERT_EQ(ToHex(replaced), expected)
            << "text " << ToHex(text) << " search " << ToHex(search) << " free work " << freeWork;
      }
    }
  }
}

}  // namespace
}  // namespace quennow
