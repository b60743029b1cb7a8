// A table's replacement in pieces on several threads against the same
// replacement fed the whole text on one: the same bytes and counts wherever
// the pieces are cut and however many threads note them; the look starts at
// the first change and sees the whole text; failures on any side come out
// of the call with every thread stopped.

#include "TableInPieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "CodePages.h"
#include "ReplacementTable.h"
#include "TablePieces.h"
#include "TempDir.h"

namespace quennow {
namespace {

using testing::Gbk;
using testing::Hex;

using testing::PiecesByTable;
using testing::TableReplaced;
using testing::WholeByTable;

// Characters of each kind whose bytes meet across characters: GBK's 中中
// holds 兄 (D6 D0 D6 D0 / D0 D6), a lead byte run, a NUL that ends the
// search, GB18030's four-byte forms made of digits, UTF-8's three-byte forms.
std::vector<std::string> Alphabet(const AnsiCodePage& page, TextEncoding encoding) {
  if (encoding == TextEncoding::Utf8) return {"中", "兄", "a", "1", "é", "😀", "\n"};
  std::vector<std::string> letters = {Hex("D6 D0"), Hex("D0 D6"), "a", "1", Hex("D6"), "\n", Hex("B0 A1")};
  if (page.LeadBytes().FourByteForms()) {
    letters.push_back(Hex("81 30 81 30"));
    letters.push_back("0");
  }
  return letters;
}

// Search texts in the page's bytes, from the same characters (GBK ones for
// UTF-8 text, which the table puts into UTF-8).
std::vector<std::string> PairLetters(const AnsiCodePage& page) {
  std::vector<std::string> letters = {Hex("D6 D0"), Hex("D0 D6"), "a", "1", Hex("B0 A1")};
  if (page.LeadBytes().FourByteForms()) letters.push_back(Hex("81 30 81 30"));
  return letters;
}

TEST(ReplaceTableInPieces, AgreesWithTheWholeTextFedOnOneThread) {
  struct Case {
    const char* name;
    const AnsiCodePage* page;
    TextEncoding encoding;
  };
  std::vector<Case> cases = {
      {"GBK", &Gbk(), TextEncoding::CodePage},
      {"UTF-8", &Gbk(), TextEncoding::Utf8},
      {"a code page without lead bytes", &testing::Latin(), TextEncoding::CodePage},
  };
  if (testing::HasGb18030()) cases.push_back({"GB18030", &testing::Gb18030(), TextEncoding::CodePage});
  std::mt19937 random(41);
  const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> letters = Alphabet(*c.page, c.encoding);
    const std::vector<std::string> pairLetters =
        c.page == &testing::Latin() ? std::vector<std::string>{"a", "1", "\xB0"} : PairLetters(*c.page);
    for (int round = 0; round < 80; ++round) {
      std::vector<ReplacementPair> pairs;
      for (int attempt = 0; attempt < 30 && pairs.size() < 2 + pick(4); ++attempt) {
        std::string search;
        for (std::size_t k = 0; k < 1 + pick(3); ++k) search += pairLetters[pick(pairLetters.size())];
        const bool taken = std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) { return p.search == search; });
        if (!taken) pairs.push_back({search, pick(3) == 0 ? "" : "<" + std::to_string(pairs.size()) + ">"});
      }
      const ReplacementTable table(*c.page, pairs);
      std::string text;
      const std::size_t length = pick(4) == 0 ? 3000 : pick(80);
      for (std::size_t k = 0; k < length; ++k) text += pick(300) == 0 ? std::string(1, '\0') : letters[pick(letters.size())];
      const TableReplaced expected = WholeByTable(*c.page, c.encoding, table, text);
      for (const unsigned jobs : {1u, 3u}) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{64}, std::size_t{1000}}) {
          // Pieces of a byte over short texts only: each is a round of the threads.
          if (piece == 1 && text.size() > 200) continue;
          std::vector<std::uint64_t> progress;
          const TableReplaced got = PiecesByTable(*c.page, c.encoding, table, text, jobs, piece, &progress);
          ASSERT_EQ(testing::ToHex(got.text), testing::ToHex(expected.text))
              << testing::ToHex(text) << " jobs " << jobs << " piece " << piece;
          ASSERT_EQ(got.byPair, expected.byPair);
          ASSERT_FALSE(progress.empty());
          EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
          EXPECT_EQ(progress.back(), text.size());
        }
      }
    }
  }
}

// GBK text with a UTF-8 line somewhere: the look runs once something is
// replaced, from the text's start, and finds that line where a look over
// the whole text does, whichever piece held the first change.
TEST(ReplaceTableInPieces, LooksFromTheFirstChangeThroughTheWholeText) {
  const std::string gbkLine = Hex("D6 D0 CE C4 B5 C4 D7 D6") + "\n";  // 中文的字
  const std::string utf8Line = "中文的字\n";
  const ReplacementTable table(Gbk(), std::vector<ReplacementPair>{{Hex("B5 C4"), "X"}, {"zz", "Y"}});
  struct Case {
    const char* name;
    std::string text;
  };
  std::string gbk;
  for (int k = 0; k < 40; ++k) gbk += gbkLine;
  std::string plain;
  for (int k = 0; k < 40; ++k) plain += "plain line\n";
  const std::vector<Case> cases = {
      {"nothing replaced: no look", plain + utf8Line + plain},
      {"UTF-8 in front of the first change", plain + utf8Line + plain + gbk},
      {"UTF-8 behind the first change", gbk + plain + utf8Line},
      {"the first change at the very end", plain + utf8Line + "zz"},
      {"no UTF-8 at all", plain + gbk + plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TableReplaced expected = WholeByTable(Gbk(), TextEncoding::CodePage, table, c.text);
    Utf8RunCheck whole;
    whole.Feed(c.text.data(), c.text.size());
    whole.Finish();
    const bool replaces = expected.text != c.text;
    for (const unsigned jobs : {1u, 3u}) {
      for (const std::size_t piece : {std::size_t{16}, std::size_t{100}}) {
        std::optional<Utf8RunCheck> look;
        const TableReplaced got =
            PiecesByTable(Gbk(), TextEncoding::CodePage, table, c.text, jobs, piece, nullptr, &look);
        EXPECT_EQ(got.text, expected.text);
        ASSERT_EQ(look.has_value(), replaces) << "jobs " << jobs << " piece " << piece;
        if (!replaces) continue;
        EXPECT_EQ(look->Found(), whole.Found()) << "jobs " << jobs << " piece " << piece;
        if (whole.Found()) {
          EXPECT_EQ(look->FoundAt(), whole.FoundAt()) << "jobs " << jobs << " piece " << piece;
        }
      }
    }
  }
}

// A read, a write or the look failing, early or late: the failure comes
// out of the call, once the threads are stopped.
TEST(ReplaceTableInPieces, FailuresAnywhereComeOut) {
  std::string text;
  for (int k = 0; k < 400; ++k) text += Hex("D6 D0 CE C4") + "ab\n";
  const ReplacementTable table(Gbk(), std::vector<ReplacementPair>{{Hex("CE C4"), "X"}, {"ab", "Y"}});
  enum class Fails { Read, Emit, LookStart };
  for (const Fails fails : {Fails::Read, Fails::Emit, Fails::LookStart}) {
    for (const int after : {0, 3, 40}) {
      for (const unsigned jobs : {1u, 3u}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(fails)) + " after " + std::to_string(after) + " jobs " +
                     std::to_string(jobs));
        std::optional<Utf8RunCheck> look;
        StreamedReplacement replacement(Gbk(), TextEncoding::CodePage, table);
        int calls = 0;
        const ReadPiece read = [&](char* to, std::size_t want, off_t at) {
          if (fails == Fails::Read && calls++ == after) throw std::runtime_error("read failed");
          std::memcpy(to, text.data() + at, want);
        };
        const StreamedReplacement::Emit emit = [&](const char*, std::size_t, bool) {
          if (fails == Fails::Emit && calls++ == after) throw std::runtime_error("emit failed");
        };
        const ReadTextStart start = [&](Utf8RunCheck&, std::size_t, const std::function<bool()>&) {
          if (fails == Fails::LookStart) throw std::runtime_error("look failed");
        };
        try {
          ReplaceTableInPieces(replacement, read, 0, static_cast<off_t>(text.size()), jobs, 16, emit, &look, start,
                               {});
          ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& e) {
          EXPECT_NE(std::string(e.what()).find("failed"), std::string::npos);
        }
      }
    }
  }
}

}  // namespace
}  // namespace quennow
