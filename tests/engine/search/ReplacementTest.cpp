#include "Replacement.h"

#include <gtest/gtest.h>

#include <random>

#include "AnsiConversion.h"
#include "ReferenceReplace.h"
#include "CodePages.h"
#include "TempDir.h"

namespace quennow {
namespace {

using testing::Hex;
using testing::ReferenceReplaceAll;
using testing::ToHex;

using testing::Gbk;
using testing::Latin;

struct ReplaceCase {
  const char* name;
  int codePage;
  TextEncoding encoding;
  std::string text;         // file text, bytes
  std::string search;       // code-page bytes, as the edit box gives them
  std::string replacement;  // code-page bytes
  std::string expected;
};

// UTF-8 and GBK spellings used below.
const std::string kZhongUtf8 = "\xE4\xB8\xAD";           // 中
const std::string kWenUtf8 = "\xE6\x96\x87";             // 文
const std::string kWoUtf8 = "\xE6\x88\x91";              // 我
const std::string kMenUtf8 = "\xE4\xBB\xAC";             // 们
const std::string kYiUtf8 = "\xE4\xB8\x80";              // 一 (ends in 0x80)
const std::string kZhongGbk = "\xD6\xD0", kWenGbk = "\xCE\xC4", kWoGbk = "\xCE\xD2";

std::vector<ReplaceCase> ReplaceCases() {
  const TextEncoding none = TextEncoding::CodePage, utf8 = TextEncoding::Utf8, utf16 = TextEncoding::Utf16Le;
  return {
      {"EmptySearchLeavesText", 936, none, "abc", "", "X", "abc"},
      {"EmptyReplacementDeletes", 936, none, "abcab", "ab", "", "c"},
      {"EmptyTextStaysEmpty", 936, none, "", "a", "b", ""},
      {"LeftmostWinsNoOverlap", 936, none, "aaa", "aa", "b", "ba"},
      {"InsertedTextNotSearched", 936, none, "abcabc", "abc", "abcabc", "abcabcabcabc"},
      {"CaseCounts", 936, none, "ABC", "abc", "x", "ABC"},
      {"NothingFromNulOnIsSearched", 936, none, Hex("61 62 00 61 62"), "ab", "X", Hex("58 00 61 62")},
      {"TextStartingWithNul", 936, none, Hex("00 61"), "a", "b", Hex("00 61")},
      {"MatchEndingRightBeforeNul", 936, none, Hex("61 62 00"), "ab", "X", Hex("58 00")},
      {"GbkSecondByteIsNoBoundary", 936, none, kZhongGbk + kWenGbk, Hex("D0 CE"), "X", kZhongGbk + kWenGbk},
      {"GbkEvenRunIsBoundary", 936, none, kWoGbk + kZhongGbk + kWenGbk, kZhongGbk + kWenGbk, "X", kWoGbk + "X"},
      {"Utf8WholeMatch", 936, utf8, kZhongUtf8 + kWenUtf8, kZhongGbk + kWenGbk, "X", "X"},
      // In UTF-8 text every byte-exact match of the (well-formed) search text
      // is an occurrence: the lead-byte rule of the code page has no say.
      {"Utf8BehindOneChinese", 936, utf8, kWoUtf8 + kZhongUtf8 + kWenUtf8, kZhongGbk + kWenGbk, "X", kWoUtf8 + "X"},
      {"Utf8BehindTwoChinese", 936, utf8, kWoUtf8 + kMenUtf8 + kZhongUtf8 + kWenUtf8, kZhongGbk + kWenGbk, "X",
       kWoUtf8 + kMenUtf8 + "X"},
      {"Utf8AsciiBehindChinese", 936, utf8, kZhongUtf8 + "a", "a", "b", kZhongUtf8 + "b"},
      {"Utf8EveryRepeat", 936, utf8, kWoUtf8 + kZhongUtf8 + kZhongUtf8, kZhongGbk, "X", kWoUtf8 + "XX"},
      {"Utf8ReplacementConverted", 936, utf8, "a", "a", kZhongGbk, kZhongUtf8},
      {"Utf8NulEndsSearch", 936, utf8, "a" + Hex("00") + "a", "a", "b", "b" + Hex("00") + "a"},
      // UTF-16 text is searched in UTF-16 on whole units.
      {"Utf16Replaced", 936, utf16, Hex("41 00 2D 4E"), "A", "BC", Hex("42 00 43 00 2D 4E")},
      {"Utf16ChineseSearch", 936, utf16, Hex("11 62 2D 4E 87 65"), kZhongGbk + kWenGbk, "X", Hex("11 62 58 00")},
      {"Utf16NeverBetweenTheBytesOfUnits", 936, utf16, Hex("00 41 00 42"), "A", "X", Hex("00 41 00 42")},
      {"Utf16StopsAtNulUnit", 936, utf16, Hex("41 00 00 00 41 00"), "A", "B", Hex("42 00 00 00 41 00")},
      {"Utf16NulByteInsideUnitIsNoStop", 936, utf16, Hex("00 4E 41 00"), "A", "B", Hex("00 4E 42 00")},
      {"Utf16OddTrailingByteKept", 936, utf16, Hex("41 00 41"), "A", "B", Hex("42 00 41")},
      {"Utf16NoOverlap", 936, utf16, Hex("41 00 41 00 41 00"), "AA", "B", Hex("42 00 41 00")},
      {"NoneUtf8TextSearchedAsGbkBytes", 936, none, kZhongUtf8, kZhongGbk, "X", kZhongUtf8},
      {"SingleBytePageReplacesEveryMatch", 1252, none, kWoUtf8 + kZhongUtf8 + kWenUtf8, Hex("E4 B8 AD E6 96 87"),
       "X", kWoUtf8 + "X"},
      {"SingleBytePageHighBytes", 1252, none, Hex("E9 E9 E9"), Hex("E9"), "e", "eee"},
  };
}

class ReplaceTextCases : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceTextCases, GivesExpectedBytes) {
  const ReplaceCase& c = GetParam();
  const AnsiCodePage& page = c.codePage == 936 ? Gbk() : Latin();
  ByteText text = c.text;
  ReplaceText(page, text, c.encoding, c.search, c.replacement);
  EXPECT_EQ(ToHex(text), ToHex(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Replacement, ReplaceTextCases, ::testing::ValuesIn(ReplaceCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplaceText, Utf8FileSearchesTheUtf8FormOfTheSearchText) {
  // The typed 中文 is D6 D0 CE C4; in a UTF-8 file it must be looked for as E4 B8 AD E6 96 87.
  ByteText utf8 = "x" + kZhongUtf8 + kWenUtf8, gbk = "x" + kZhongGbk + kWenGbk;
  ReplaceText(Gbk(), utf8, TextEncoding::Utf8, kZhongGbk + kWenGbk, "Y");
  ReplaceText(Gbk(), gbk, TextEncoding::CodePage, kZhongGbk + kWenGbk, "Y");
  EXPECT_EQ(utf8, "xY");
  EXPECT_EQ(gbk, "xY");
}

// Random texts over a small alphabet that mixes lead bytes, ASCII, NUL and
// 0x80, so that matches, runs of lead bytes and rejections are all common.
std::string RandomBytes(std::mt19937& rng, std::size_t maxLength, const std::string& alphabet) {
  std::uniform_int_distribution<std::size_t> length(0, maxLength);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string s(length(rng), '\0');
  for (char& c : s) c = alphabet[pick(rng)];
  return s;
}

TEST(ReplaceAll, AgreesWithLiteralReferenceOnGeneratedInputs) {
  std::mt19937 rng(20261216);
  const std::string alphabet = Hex("B0 C1 D6 61 62 80 00 41 FE 81");
  const std::string noNul = Hex("B0 C1 D6 61 62 80 41");
  for (const AnsiCodePage* page : {&Gbk(), &Latin()}) {
    for (int i = 0; i < 20000; ++i) {
      const std::string text = RandomBytes(rng, 40, i % 4 == 0 ? alphabet : noNul);
      std::string search = RandomBytes(rng, 4, noNul);
      if (search.empty()) search = "a";
      const std::string replacement = RandomBytes(rng, 3, alphabet);
      ASSERT_EQ(ToHex(ReplaceAll(page->LeadBytes(), text, search, replacement)),
                ToHex(ReferenceReplaceAll(page->LeadBytes(), text, search, replacement)))
          << "code page " << page->Number() << " text " << ToHex(text) << " search " << ToHex(search)
          << " replacement " << ToHex(replacement);
    }
  }
}

// Longer texts and needles, so that matches, NUL bytes and lead-byte runs
// fall on every lane of the vectorised scan and on the bytewise tail behind
// it; a few search texts hold a NUL byte, which can never be found.
TEST(ReplaceAll, LongTextsAndNeedlesAgreeWithReference) {
  std::mt19937 rng(4242);
  const std::string alphabet = Hex("B0 C1 61 61 61 61 00 41");
  const std::string noNul = Hex("B0 C1 61 61 61 41");
  for (int i = 0; i < 10000; ++i) {
    const std::string text = RandomBytes(rng, 200, i % 5 == 0 ? alphabet : noNul);
    std::string search = RandomBytes(rng, 24, i % 50 == 0 ? alphabet : noNul);
    if (search.empty()) search = "a";
    const std::string replacement = RandomBytes(rng, 30, noNul);
    ASSERT_EQ(ToHex(ReplaceAll(Gbk().LeadBytes(), text, search, replacement)),
              ToHex(ReferenceReplaceAll(Gbk().LeadBytes(), text, search, replacement)))
        << "text " << ToHex(text) << " search " << ToHex(search) << " replacement " << ToHex(replacement);
  }
}

// ReplaceText works in place when the replacement is not longer than the
// search text; that path must give the same bytes as the reference too.
TEST(ReplaceText, InPlaceAgreesWithReferenceOnGeneratedInputs) {
  std::mt19937 rng(99);
  const std::string alphabet = Hex("B0 C1 61 62 00 41");
  const std::string noNul = Hex("B0 C1 61 62 41");
  for (int i = 0; i < 20000; ++i) {
    const std::string text = RandomBytes(rng, 40, i % 3 == 0 ? alphabet : noNul);
    std::string search = RandomBytes(rng, 4, noNul);
    if (search.empty()) search = "a";
    const std::string replacement = RandomBytes(rng, search.size(), alphabet);
    ByteText replaced = text;
    ReplaceText(Gbk(), replaced, TextEncoding::CodePage, search, replacement);
    ASSERT_EQ(ToHex(replaced), ToHex(ReferenceReplaceAll(Gbk().LeadBytes(), text, search, replacement)))
        << "text " << ToHex(text) << " search " << ToHex(search) << " replacement " << ToHex(replacement);
  }
}

TEST(ReplaceAll, PeriodicNeedlesAgreeWithReference) {
  // Periodic needles exercise the resumption after a rejected, overlapping match.
  std::mt19937 rng(7);
  const std::string unit[] = {Hex("B0 C1"), Hex("B0"), Hex("C1 61"), Hex("B0 B0 61")};
  for (int i = 0; i < 5000; ++i) {
    const std::string& u = unit[i % 4];
    std::string search;
    for (int r = 1 + static_cast<int>(rng() % 4); r > 0; --r) search += u;
    std::string text = RandomBytes(rng, 3, Hex("C1 B0 61"));
    for (int r = static_cast<int>(rng() % 12); r > 0; --r) text += (rng() % 5 == 0) ? Hex("61") : u;
    ASSERT_EQ(ToHex(ReplaceAll(Gbk().LeadBytes(), text, search, "Z")),
              ToHex(ReferenceReplaceAll(Gbk().LeadBytes(), text, search, "Z")))
        << "text " << ToHex(text) << " search " << ToHex(search);
  }
}

// These inputs make a search that walks back over the run of lead bytes for
// every candidate, or compares an overlapping needle again for every
// candidate, take hours. Linear work takes milliseconds; a regression shows
// as this test hanging until CTest's timeout.
TEST(ReplaceAll, AdversarialLeadRunStaysLinear) {
  std::string text;
  for (int i = 0; i < 2000000; ++i) text += kZhongGbk;
  // D0 D6 matches between every two 中, each behind an odd run of lead bytes: all rejected.
  const ByteText result = ReplaceAll(Gbk().LeadBytes(), text, Hex("D0 D6"), "X");
  EXPECT_EQ(result, text);
}

TEST(ReplaceText, LongUtf16TextWithPeriodicNeedleStaysLinear) {
  std::string text;
  for (int i = 0; i < 1000000; ++i) text += Hex("41 00");
  ByteText replaced = text + Hex("42 00");
  // A needle of 2,000 A's and a B: KMP, not a restart at every unit.
  ReplaceText(Gbk(), replaced, TextEncoding::Utf16Le, std::string(2000, 'A') + "B", "X");
  EXPECT_EQ(replaced, text.substr(0, text.size() - 4000) + Hex("58 00"));
}

TEST(ReplaceAll, AdversarialPeriodicNeedleStaysLinear) {
  const std::string period = Hex("B0 C1");
  std::string needle;
  for (int i = 0; i < 2000; ++i) needle += period;
  std::string text = Hex("C1");  // shifts every candidate to an odd run: all rejected
  for (int i = 0; i < 1000000; ++i) text += period;
  const ByteText result = ReplaceAll(Gbk().LeadBytes(), text, needle, "X");
  EXPECT_EQ(result, text);
}

// A long needle whose first and last bytes match at every position of the
// text: comparing it in full at each one is quadratic (minutes here, with
// the fastest memcmp). The search has to notice and go on in linear time,
// finding what is there.
constexpr std::size_t kRun = 16000000, kNeedleRun = 1000000;
struct LongNeedleCase {
  const char* name;
  std::string tail;      // appended behind kRun bytes 'a'
  bool replaced;         // whether the needle occurs
};

class LongNeedleEverywhereCandidate : public ::testing::TestWithParam<LongNeedleCase> {};

TEST_P(LongNeedleEverywhereCandidate, StaysLinearAndExact) {
  const std::string needle = std::string(kNeedleRun, 'a') + "ba";
  const std::string text = std::string(kRun, 'a') + GetParam().tail;
  const ByteText result = ReplaceAll(Latin().LeadBytes(), text, needle, "X");
  if (GetParam().replaced) {
    EXPECT_EQ(result, std::string(kRun - kNeedleRun, 'a') + "X" + GetParam().tail.substr(2));
  } else {
    EXPECT_EQ(result, text);
  }
}

INSTANTIATE_TEST_SUITE_P(ReplaceAll, LongNeedleEverywhereCandidate,
                         ::testing::Values(LongNeedleCase{"NoMatch", "", false},
                                           LongNeedleCase{"MatchAtTheEnd", "ba!", true},
                                           LongNeedleCase{"MatchBehindNul", std::string(1, '\0') + std::string(kNeedleRun, 'a') + "ba", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplaceAll, ResultIsAFreshTextAndSourceUnchanged) {
  const ByteText source = "abab";
  const ByteText result = ReplaceAll(Gbk().LeadBytes(), source, "a", "aa");
  EXPECT_EQ(result, "aabaab");
  EXPECT_EQ(source, "abab");
}

}  // namespace
}  // namespace quennow
