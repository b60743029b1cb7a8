// Several pairs replaced in one pass, against the literal model of
// ReferenceReplace.h on texts taken apart into their characters: random
// tables over a few characters chosen so that their bytes meet across
// character boundaries (GBK's 中中 holds 兄, a GB18030 four-byte character
// holds digits, a GBK character ends in an ASCII letter), whole and in
// pieces, in every encoding.

#include "ReplacementTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "AnsiConversion.h"
#include "CodePages.h"
#include "PairAutomaton.h"
#include "PieceCuts.h"
#include "ReferenceReplace.h"
#include "Replacement.h"
#include "StreamedReplacement.h"
#include "TempDir.h"
#include "UserText.h"
#include "Utf16Text.h"
#include "Wtf8.h"

namespace quennow {
namespace {

using testing::Characters;
using testing::Gbk;
using testing::Hex;
using testing::PieceLength;
using testing::ReferenceReplaceByTable;

// One character in the code page, or nothing when the page lacks it.
std::optional<ByteText> InPage(const AnsiCodePage& page, const std::string& utf8) {
  try {
    return EncodeUserText(page, *Utf16FromUtf8(utf8, LoneSurrogates::Refused), TypedField::TypedSearch);
  } catch (const TextNotInCodePage&) {
    return std::nullopt;
  }
}

ByteText InEncoding(const AnsiCodePage& page, TextEncoding encoding, const ByteText& pageBytes) {
  switch (encoding) {
    case TextEncoding::CodePage: return pageBytes;
    case TextEncoding::Utf8: return AnsiTextToUtf8(page, pageBytes);
    case TextEncoding::Utf16Le: return AnsiTextToUtf16Le(page, pageBytes);
  }
  return pageBytes;
}

std::string Joined(const Characters& characters) {
  std::string text;
  for (const std::string& c : characters) text += c;
  return text;
}

// The table's result fed in pieces whose lengths `cuts` gives in turn.
std::pair<ByteText, std::vector<std::size_t>> Streamed(const AnsiCodePage& page, const ByteText& text,
                                                       TextEncoding encoding, const ReplacementTable& table,
                                                       const std::string& cuts) {
  ByteText window(5, 'Z');  // left from an earlier file, as a run's is
  StreamedReplacement streamed(page, encoding, table, &window);
  ByteText out;
  const auto emit = [&](const char* data, std::size_t size, bool) { out.append(data, size); };
  std::size_t at = 0;
  for (std::size_t piece = 0;; ++piece) {
    const std::size_t length =
        std::min(PieceLength(cuts, piece, encoding == TextEncoding::Utf16Le), text.size() - at);
    const bool last = at + length == text.size();
    char* to = streamed.Space(length);
    std::copy_n(text.data() + at, length, to);
    streamed.Feed(to, length, last, emit);
    at += length;
    if (last) return {out, streamed.OccurrencesByPair()};
  }
}

// The characters random texts and tables are made of: the traps of each
// page, ASCII, and a NUL now and then (which ends the search).
std::vector<ByteText> Alphabet(const AnsiCodePage& page) {
  std::vector<ByteText> alphabet;
  for (const char* c : {"中", "兄", "A", "0", "1", "丄", "À", "😀", "a"}) {
    if (auto bytes = InPage(page, c)) alphabet.push_back(*bytes);
  }
  return alphabet;
}

// Search texts of `fewest` to `fewest` + 2 characters.
void CompareWithModel(const AnsiCodePage& page, std::uint32_t seed, std::size_t textLength, int rounds,
                      std::size_t fewest = 1) {
  std::mt19937 random(seed);
  const std::vector<ByteText> alphabet = Alphabet(page);
  const ByteText nul(1, '\0');
  const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  for (int round = 0; round < rounds; ++round) {
    // A few characters at a time, so that search texts meet and overlap.
    std::vector<ByteText> letters;
    for (std::size_t k = 0; k < 3 + pick(2); ++k) letters.push_back(alphabet[pick(alphabet.size())]);
    std::vector<ReplacementPair> pairs;
    std::vector<std::vector<ByteText>> searchCharacters;
    std::vector<ByteText> replacementsInPage;
    const std::size_t wanted = 2 + pick(5);
    for (int attempt = 0; attempt < 50 && pairs.size() < wanted; ++attempt) {
      std::vector<ByteText> search;
      for (std::size_t k = 0; k < fewest + pick(3); ++k) search.push_back(letters[pick(letters.size())]);
      ByteText searchBytes;
      for (const ByteText& c : search) searchBytes += c;
      bool taken = false;
      for (const ReplacementPair& pair : pairs) taken = taken || pair.search == searchBytes;
      if (taken) continue;
      ByteText replacement;
      for (std::size_t k = 0; k < pick(3); ++k) replacement += alphabet[pick(alphabet.size())];
      pairs.push_back({searchBytes, replacement});
      searchCharacters.push_back(search);
    }
    std::vector<ByteText> text;
    for (std::size_t k = 0; k < textLength; ++k) text.push_back(pick(40) == 0 ? nul : letters[pick(letters.size())]);
    const ReplacementTable table(page, pairs);
    for (const TextEncoding encoding : {TextEncoding::CodePage, TextEncoding::Utf8, TextEncoding::Utf16Le}) {
      const auto in = [&](const ByteText& bytes) { return InEncoding(page, encoding, bytes); };
      Characters characters;
      for (const ByteText& c : text) characters.push_back(in(c));
      std::vector<std::pair<Characters, std::string>> model;
      for (std::size_t k = 0; k < pairs.size(); ++k) {
        Characters search;
        for (const ByteText& c : searchCharacters[k]) search.push_back(in(c));
        model.push_back({search, in(pairs[k].replacement)});
      }
      const auto expected = ReferenceReplaceByTable(characters, model, in(nul));
      ByteText whole = Joined(characters);
      const std::vector<std::size_t> counts = ReplaceTextByTable(page, whole, encoding, table);
      const std::string where = "seed " + std::to_string(seed) + " round " + std::to_string(round) +
                                " encoding " + std::to_string(static_cast<int>(encoding));
      ASSERT_EQ(testing::ToHex(whole), testing::ToHex(expected.text)) << where;
      ASSERT_EQ(counts, expected.counts) << where;
      const std::string cuts(1, static_cast<char>(1 + pick(40)));
      const auto [streamed, streamedCounts] = Streamed(page, Joined(characters), encoding, table, cuts + "\x03\x07");
      ASSERT_EQ(testing::ToHex(streamed), testing::ToHex(expected.text)) << where << " in pieces";
      ASSERT_EQ(streamedCounts, expected.counts) << where << " in pieces";
    }
  }
}

TEST(ReplacementTable, RandomTablesMatchTheModelOnGbk) { CompareWithModel(Gbk(), 1, 60, 400); }

TEST(ReplacementTable, RandomTablesMatchTheModelOnGb18030) {
  if (!testing::HasGb18030()) GTEST_SKIP() << testing::kNoGb18030;
  CompareWithModel(testing::Gb18030(), 2, 60, 400);
}

// Texts longer than the blocks the automaton reads at a time, so that
// occurrences and characters straddle their edges.
TEST(ReplacementTable, LongTextsMatchTheModel) {
  CompareWithModel(Gbk(), 3, 150000, 2);
  if (testing::HasGb18030()) CompareWithModel(testing::Gb18030(), 4, 150000, 2);
}

// Search texts of three characters and more, which the table search passes
// a few places at a time, over texts long enough for its eight-at-a-time
// form.
TEST(ReplacementTable, LongerSearchTextsMatchTheModel) {
  CompareWithModel(Gbk(), 6, 3000, 40, 3);
  if (testing::HasGb18030()) CompareWithModel(testing::Gb18030(), 7, 3000, 20, 3);
}

struct TableCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> pairs;  // UTF-8
  std::string text;                                        // UTF-8
  std::string expected;                                    // UTF-8
};

// The rule in a few words each, in GBK text.
TEST(ReplacementTable, LeftmostThenLongestThenNeverAgain) {
  const std::vector<TableCase> cases = {
      {"the leftmost wins over a longer one behind it", {{"公司", "X"}, {"司名", "YYY"}}, "公司名", "X名"},
      {"at one place the longest wins, in either order", {{"旧", "a"}, {"旧公司", "b"}}, "旧公司旧", "ba"},
      {"replaced text is not searched again", {{"甲", "乙"}, {"乙", "丙"}}, "甲乙", "乙丙"},
      {"a swap in one pass", {{"甲", "乙"}, {"乙", "甲"}}, "甲乙甲", "乙甲乙"},
      {"兄 is not found across 中中", {{"兄", "X"}, {"A", "B"}}, "中中A", "中中B"},
  };
  const AnsiCodePage& page = Gbk();
  for (const TableCase& c : cases) {
    std::vector<ReplacementPair> pairs;
    for (const auto& [search, replacement] : c.pairs) pairs.push_back({*InPage(page, search), *InPage(page, replacement)});
    const ReplacementTable table(page, pairs);
    ByteText text = *InPage(page, c.text);
    ReplaceTextByTable(page, text, TextEncoding::CodePage, table);
    EXPECT_EQ(text, *InPage(page, c.expected)) << c.name;
  }
}

// A search text that is the start of a much longer one, in a text that
// almost matches the long one everywhere: each short occurrence is found
// where it is, not after giving up on the long one.
TEST(ReplacementTable, ShortTextInsideAlmostMatchesOfALongOne) {
  const AnsiCodePage& page = testing::Latin();
  const ReplacementTable table(page, {{"a", "b"}, {std::string(300, 'a') + "c", "d"}});
  ByteText text(5000, 'a');
  EXPECT_EQ(ReplaceTextByTable(page, text, TextEncoding::CodePage, table), (std::vector<std::size_t>{5000, 0}));
  EXPECT_EQ(text, std::string(5000, 'b'));
}

// Texts that begin where others do, and a text that is all their bytes:
// from every place the walk back goes a long way, so the filter's way gives
// up and the automaton reads the blocks itself.
TEST(ReplacementTable, RunsOfOneByteTakeTheLongestTextEachTime) {
  const AnsiCodePage& page = testing::Latin();
  std::vector<ReplacementPair> pairs;
  for (std::size_t k = 1; k <= 200; ++k) pairs.push_back({std::string(k, 'a'), std::to_string(k)});
  const ReplacementTable table(page, pairs);
  ByteText text(200 * 400 + 7, 'a');
  const std::vector<std::size_t> counts = ReplaceTextByTable(page, text, TextEncoding::CodePage, table);
  std::string expected;
  for (int i = 0; i < 400; ++i) expected += "200";
  EXPECT_EQ(text, expected + "7");
  EXPECT_EQ(counts[199], 400u);
  EXPECT_EQ(counts[6], 1u);
}

// The two ways the automaton notes where texts start agree, on random
// bytes and random tables over them: from a few values, where the filter on
// the texts' last bytes lets most places through, and from many, where it
// passes long stretches (eight windows a step where the processor can) and
// the texts are planted.
TEST(ReplacementTable, NotesFromTheEndsAreTheAutomatonsNotes) {
  std::mt19937 random(5);
  const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  for (int round = 0; round < 600; ++round) {
    const std::size_t values = round % 2 == 0 ? 3 : 200;
    const auto byte = [&] { return static_cast<char>(0x21 + pick(values)); };
    std::vector<ByteText> texts;
    for (std::size_t k = 0; k < 1 + pick(8); ++k) {
      ByteText text;
      for (std::size_t j = 0; j < 1 + pick(6); ++j) text += byte();
      if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(text);
    }
    const PairAutomaton automaton(texts);
    ByteText text;
    for (std::size_t j = 0; j < 300; ++j) text += byte();
    for (std::size_t k = 0; values > 3 && k < pick(6); ++k) {
      const ByteText& planted = texts[pick(texts.size())];
      text.replace(pick(text.size() - planted.size()), planted.size(), planted);
    }
    const auto* u = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t from = pick(50), to = from + pick(250), end = std::min(text.size(), to + pick(20));
    std::vector<std::pair<std::size_t, std::uint32_t>> byEnds, byAutomaton;
    ASSERT_TRUE(automaton.NotesByEnds(u, from, to, end, byEnds));
    automaton.LongestAtEachStart(u, from, to, std::min(end, to + automaton.LongestText() - 1),
                                 [&](std::size_t p, std::uint32_t i) { byAutomaton.emplace_back(p, i); });
    std::reverse(byAutomaton.begin(), byAutomaton.end());
    ASSERT_EQ(byEnds, byAutomaton) << "round " << round;
  }
}

// The same with no text shorter than `shortest` bytes, so that the filter
// looks at a window every one to four places, over a text long enough for
// eight windows a step, from any place on: each text planted at every
// distance from `from`, and runs of one byte that almost match.
TEST(ReplacementTable, NotesFromEveryFewPlacesAreTheAutomatonsNotes) {
  std::mt19937 random(11);
  const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  for (const std::size_t shortest : {3, 4, 5, 6, 7, 8, 12}) {
    for (int round = 0; round < 40; ++round) {
      const std::size_t values = round % 4 == 0 ? 2 : 60;
      const auto byte = [&] { return static_cast<char>(0xA1 + pick(values)); };
      std::vector<ByteText> texts;
      for (std::size_t k = 0; k < 1 + pick(30); ++k) {
        ByteText text;
        const std::size_t length = shortest + (k == 0 ? 0 : pick(6));
        for (std::size_t j = 0; j < length; ++j) text += byte();
        if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(text);
      }
      const PairAutomaton automaton(texts);
      ByteText text;
      for (std::size_t j = 0; j < 1500; ++j) text += byte();
      const std::size_t from = pick(40);
      for (std::size_t at = from; at + 20 < text.size(); at += 1 + pick(40)) {
        const ByteText& planted = texts[pick(texts.size())];
        text.replace(at, planted.size(), planted);
      }
      text.replace(700, 100, ByteText(100, texts[0][0]));
      const auto* u = reinterpret_cast<const unsigned char*>(text.data());
      const std::size_t to = from + 1000 + pick(400), end = std::min(text.size(), to + pick(20));
      std::vector<std::pair<std::size_t, std::uint32_t>> byEnds, byAutomaton;
      ASSERT_TRUE(automaton.NotesByEnds(u, from, to, end, byEnds));
      automaton.LongestAtEachStart(u, from, to, std::min(end, to + automaton.LongestText() - 1),
                                   [&](std::size_t p, std::uint32_t i) { byAutomaton.emplace_back(p, i); });
      std::reverse(byAutomaton.begin(), byAutomaton.end());
      ASSERT_FALSE(byAutomaton.empty());
      ASSERT_EQ(byEnds, byAutomaton) << "shortest " << shortest << " round " << round;
    }
  }
}

}  // namespace
}  // namespace quennow
