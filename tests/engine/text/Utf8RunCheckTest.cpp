#include "Utf8RunCheck.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "TempDir.h"

namespace quennow {
namespace {

using testing::Hex;
using testing::ToHex;

// Where the check finds UTF-8 in `text` fed in pieces of `piece` bytes;
// nothing where it finds none.
std::optional<std::size_t> FoundIn(const std::string& text, std::size_t piece) {
  Utf8RunCheck check;
  for (std::size_t at = 0; at < text.size(); at += piece) check.Feed(text.data() + at, std::min(piece, text.size() - at));
  check.Finish();
  if (!check.Found()) return std::nullopt;
  return check.FoundAt();
}

TEST(Utf8RunCheck, FindsRunsOfUtf8CjkWhereverThePiecesAreCut) {
  const std::string pad(61, 'a');  // puts the run across the first 64-byte block's end
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::size_t> at;  // of the fourth form
  };
  const Case cases[] = {
      {"four characters", "这是注释", 9},
      {"ASCII between them", "# 这是UTF-8注释\n", 16},
      {"other UTF-8 between them", "这，是，注，释", 18},
      {"across a block's end", pad + "这是注释", 61 + 9},
      {"continuation bytes in the next block", std::string(62, 'a') + "这是注释", 62 + 9},
      {"three are not enough", "# 这是注" + Hex("D6 D0") + "\n", std::nullopt},
      {"a GBK character between", "这是" + Hex("D6 D0") + "注释", std::nullopt},
      {"a continuation byte too many", "这是" + Hex("E6 B3 A8 88") + "释啊", std::nullopt},
      {"a form cut by the end", "这是注" + Hex("E9 87"), std::nullopt},
      {"a form cut by a line's end", "这是注" + Hex("E9 87") + "\n释", std::nullopt},
      {"GBK prose", Hex("D5 E2 CA C7 D2 BB D0 D0 D6 D0 CE C4 CB B5 C3 F7 A3 AC D3 C3 D3 DA B2 E2 CA D4"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{63}, std::size_t{64},
                                    std::size_t{65}, c.text.size() + 1}) {
      SCOPED_TRACE(piece);
      EXPECT_EQ(FoundIn(c.text, piece), c.at);
    }
  }
}

// A line of UTF-8 too short for a run, in GBK text, set at every place of a
// block and of the quick pass's stretches: found, at the line's start, where
// all its bytes beyond ASCII are marks of UTF-8 (forms, full-width forms,
// no-break spaces): a no-break space, or a form and another mark.
TEST(Utf8RunCheck, FindsUtf8LinesTooShortForARun) {
  const std::string gbk = Hex("D5 E2 CA C7 D6 D0 CE C4 A3 AC");  // 这是中文，
  const std::string nbsp = Hex("C2 A0");
  struct Case {
    const char* name;
    std::string line;
    bool found;
  };
  const Case cases[] = {
      {"a comment of two characters", "# 注释", true},
      {"a heading", "名称", true},
      {"a form and full-width punctuation", "见 sysctl.conf\"。）", true},
      {"indented with no-break spaces", nbsp + " " + nbsp + " " + nbsp + "  $ man bash", true},
      {"one no-break space", "1.2.13." + nbsp + "tmpfs", true},
      {"a no-break space and a form", "注" + nbsp + "x", true},
      {"one form", "# 注", false},
      {"forms and other letters", "# 注释 caf" + Hex("C3 A9"), false},
      {"a no-break space and other letters", "caf" + Hex("C3 A9") + nbsp + "x", false},
      {"GBK in the line", "# 注释" + Hex("D6 D0"), false},
      {"a long stretch of GBK in the line", [&] {
         std::string line = "注";
         for (int i = 0; i < 30; ++i) line += gbk;
         return line + "释";
       }(),
       false},
      {"a long stretch of ASCII in the line", "注" + std::string(300, 'a') + "释", true},
      {"GBK far behind the forms", "注释" + std::string(100, 'a') + gbk + gbk, false},
      {"GBK far behind a no-break space", nbsp + std::string(100, 'a') + gbk + gbk, false},
      {"GBK far in front of the forms", std::string(100, 'a') + gbk + std::string(100, 'b') + "注释", false},
      {"a letter of another script between forms", "# 注" + Hex("CE B9") + "释", false},  // GBK 涓滴归公
      {"full-width punctuation alone", "（，）", false},
      {"full-width punctuation far in front of a form",
       std::string(60, 'a') + "（" + std::string(60, 'b') + "）" + std::string(60, 'c') + "注", true},
      {"a form cut short", "# 注" + Hex("E9 87"), false},
      {"a stray continuation byte", "# 注释" + Hex("B8"), false},
      {"ASCII only", "# note", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t pad = 0; pad < 200; pad += 3) {
      SCOPED_TRACE(pad);
      std::string front;
      while (front.size() < pad) front += gbk + (front.size() % 50 < 10 ? "\n" : "");
      for (const bool atEnd : {false, true}) {
        const std::string text = front + "\n" + c.line + (atEnd ? "" : "\n" + gbk + gbk + "\n" + gbk);
        const std::optional<std::size_t> at = c.found ? std::optional<std::size_t>(front.size() + 1) : std::nullopt;
        for (const std::size_t piece : {std::size_t{7}, std::size_t{64}, text.size()}) {
          EXPECT_EQ(FoundIn(text, piece), at) << piece;
        }
      }
    }
  }
}

// The longest run (for measurements) with GBK text around it, set at every
// place of a block.
TEST(Utf8RunCheck, MeasuresTheLongestRunThroughWhatMayStandBetweenForms) {
  const std::string gbk = Hex("D5 E2 CA C7 D6 D0");
  struct Case {
    const char* name;
    std::string text;
    std::size_t longest;
  };
  const Case cases[] = {
      {"a form alone", "这", 1},
      {"two characters", "这是", 2},
      {"a two-byte character and ASCII between", "这" + Hex("C3 A9") + "a是", 2},
      {"punctuation and ASCII between", "这，a是", 2},
      {"a two-byte character, then GBK", "这" + Hex("C3 A9") + gbk + "是", 1},
      {"punctuation, then GBK", "这，" + gbk + "是", 1},
      {"GBK between", "这" + gbk + "是", 1},
      {"three", "这a是，注", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t pad = 0; pad < 70; ++pad) {
      SCOPED_TRACE(pad);
      std::string text;
      while (text.size() < pad) text += gbk;
      text = text.substr(0, pad - pad % 2) + (pad % 2 == 1 ? " " : "") + c.text + gbk;
      Utf8RunCheck check;
      check.Feed(text.data(), text.size());
      check.Finish();
      EXPECT_FALSE(check.Found());
      EXPECT_EQ(check.Longest(), c.longest);
    }
  }
}

struct Outcome {
  bool found;
  std::size_t at, longest;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* out) {
  *out << "found " << o.found << " at " << o.at << " longest " << o.longest;
}

// `form`: the quick pass's instructions; none: every block byte by byte.
Outcome Checked(const std::string& text, const std::vector<std::size_t>& cuts, std::optional<VectorForm> form) {
  Utf8RunCheck check;
  if (form) {
    check.QuickPassWith(*form);
  } else {
    check.DecideAllBlocks();
  }
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    check.Feed(text.data() + from, cut - from);
    from = cut;
  }
  check.Feed(text.data() + from, text.size() - from);
  check.Finish();
  return {check.Found(), check.Found() ? check.FoundAt() : 0, check.Longest()};
}

// Text of GBK characters, UTF-8 characters, ASCII and stray bytes in
// proportions `weights`; it sets forms close together, at block ends and
// apart, alone or in runs, with and without what ends a run behind them.
std::string Mixed(std::mt19937& random, const std::vector<int>& weights, std::size_t length) {
  const std::vector<std::string> pieces = {
      "a",
      " ",
      Hex("D6 D0"),           // GBK
      Hex("E4 B8 AD"),        // UTF-8 CJK character, what a run counts
      Hex("E9 87 8A"),        //
      Hex("EF BC 8C"),        // UTF-8 punctuation: between forms without counting
      Hex("C3 A9"),           // two-byte UTF-8
      Hex("F0 9F 98 80"),     // four-byte UTF-8: a continuation byte too many
      Hex("B8"),              // stray continuation byte
      Hex("E5"),              // a form's first byte alone
      Hex("E3 A1 B0 E4 A2"),  // GBK that reads as a form and a half
      "\n",                   // lines: UTF-8 through and through, or not
      Hex("C2 A0"),           // no-break space
  };
  std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
  std::string text;
  while (text.size() < length) text += pieces[pick(random)];
  return text;
}

TEST(Utf8RunCheck, QuickPassesAgreeWithDecidingEveryBlockByteByByte) {
  std::mt19937 random(38);
  const std::vector<std::vector<int>> kinds = {
      {1, 0, 30, 2, 1, 0, 0, 0, 1, 1, 3, 0, 0},  // GBK text with what reads as forms in it
      {3, 2, 2, 10, 5, 2, 1, 1, 0, 0, 0, 0, 0},   // mostly UTF-8
      {2, 1, 10, 6, 2, 1, 1, 1, 2, 2, 2, 0, 0},   // both
      {6, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0},    // ASCII and forms
      {8, 2, 30, 2, 1, 1, 1, 0, 1, 1, 2, 20, 1},  // GBK lines, a few of them UTF-8
      {20, 4, 3, 1, 0, 1, 1, 0, 2, 0, 0, 3, 1},   // ASCII lines, a few with UTF-8
  };
  std::size_t found = 0, runsOfTwoOrThree = 0;
  std::vector<std::size_t> foundOfKind(kinds.size()), notFoundOfKind(kinds.size());
  for (int round = 0; round < 1500; ++round) {
    const std::string text = Mixed(random, kinds[round % kinds.size()], 1 + random() % 700);
    std::vector<std::size_t> cuts;
    if (round % 3 != 0) {
      for (std::size_t at = random() % 80; at < text.size(); at += 1 + random() % (round % 3 == 1 ? 8 : 150)) {
        cuts.push_back(at);
      }
    }
    const Outcome exact = Checked(text, {}, std::nullopt);
    SCOPED_TRACE(ToHex(text));
    EXPECT_EQ(Checked(text, cuts, std::nullopt), exact);
    for (const VectorForm form : {VectorForm::Scalar, VectorForm::Sse2, VectorForm::Avx2}) {
      if (!VectorFormSupported(form)) continue;
      SCOPED_TRACE(static_cast<int>(form));
      EXPECT_EQ(Checked(text, cuts, form), exact);
    }
    found += exact.found;
    runsOfTwoOrThree += !exact.found && exact.longest >= 2;
    ++(exact.found ? foundOfKind : notFoundOfKind)[round % kinds.size()];
  }
  // The texts reach both sides of a run's length, and of a line's marks.
  EXPECT_GT(found, 100u);
  EXPECT_GT(runsOfTwoOrThree, 100u);
  for (const std::size_t lines : {std::size_t{4}, std::size_t{5}}) {
    EXPECT_GT(foundOfKind[lines], 30u) << lines;
    EXPECT_GT(notFoundOfKind[lines], 30u) << lines;
  }
}

}  // namespace
}  // namespace quennow
