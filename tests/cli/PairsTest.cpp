// Several pairs replaced in one run: the table from --pairs or from repeated
// -f/-r, its refusals before any file is touched, and its counts per pair.

#include <gtest/gtest.h>

#include <sstream>

#include "CliInProcess.h"
#include "TempDir.h"

namespace quennow {
namespace {

using testing::Cli;
using testing::Hex;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// 旧公司的旧名 in GBK, UTF-8 and UTF-16, and what the table makes of it.
const std::string kTable = "# names\n旧\t新\n旧公司\t新公司\n\n名\tname\\tx\n";
// Six characters of two bytes each. 旧 (BE C9) is the first and the fifth, and at the start the
// longer 旧公司 begins at the same byte, so two pairs compete there.
const std::string kGbk = Hex("BE C9 B9 AB CB BE B5 C4 BE C9 C3 FB");
// The text comes out the same whether 旧 or 旧公司 was taken at the start, since both turn BE C9 into
// D0 C2 and leave 公司 alone. Only the counts in ReportsCountEachPair tell the two apart. The tab is
// a real one, made from the \t escape in the table.
const std::string kGbkAfter = Hex("D0 C2 B9 AB CB BE B5 C4 D0 C2") + "name\tx";

TEST(CliPairs, EveryPairInOnePassInEachEncoding) {
  TempDir dir;
  WriteFile(dir / "pairs.tsv", kTable);
  WriteFile(dir / "g.txt", kGbk);
  WriteFile(dir / "u.txt", "旧公司的旧名\n");
  WriteFile(dir / "w.txt", Hex("FF FE E7 65 6C 51 F8 53 84 76 E7 65 0D 54"));  // 旧公司的旧名
  const auto result = Cli({"--pairs", dir / "pairs.tsv", dir / "g.txt", dir / "u.txt", dir / "w.txt"});
  ASSERT_EQ(result.exit, 0) << result.err;
  EXPECT_EQ(ReadFile(dir / "g.txt"), kGbkAfter);
  EXPECT_EQ(ReadFile(dir / "u.txt"), "新公司的新name\tx\n");
  // The mark FF FE stays, 65E7 becomes 65B0 twice, and each of the six characters of the last
  // replacement takes two bytes, the tab as 09 00.
  EXPECT_EQ(ReadFile(dir / "w.txt"),
            Hex("FF FE B0 65 6C 51 F8 53 84 76 B0 65 6E 00 61 00 6D 00 65 00 09 00 78 00"));
}

// The third replacement holds a real tab here. In the table a tab separates the two texts, so
// there it has to be written as an escape.
TEST(CliPairs, RepeatedFindAndReplaceMakeTheSameTable) {
  TempDir dir;
  WriteFile(dir / "g.txt", kGbk);
  const auto result = Cli({"-f", "旧", "-r", "新", "-f", "旧公司", "-r", "新公司", "-f", "名", "-r", "name\tx",
                           dir / "g.txt"});
  ASSERT_EQ(result.exit, 0) << result.err;
  EXPECT_EQ(ReadFile(dir / "g.txt"), kGbkAfter);
}

TEST(CliPairs, TableFromStandardInput) {
  TempDir dir;
  WriteFile(dir / "g.txt", kGbk);
  std::istringstream in(kTable);
  CliTerminal terminal;
  // The terminal holds only a pointer, so the stream has to outlive the run. "-" as the table's
  // name makes the run read from it.
  terminal.in = &in;
  const auto result = Cli({"--pairs", "-", dir / "g.txt"}, terminal);
  ASSERT_EQ(result.exit, 0) << result.err;
  EXPECT_EQ(ReadFile(dir / "g.txt"), kGbkAfter);
}

TEST(CliPairs, ReportsCountEachPair) {
  TempDir dir;
  WriteFile(dir / "pairs.tsv", kTable);
  WriteFile(dir / "g.txt", kGbk);
  const std::string g = dir / "g.txt";
  struct Case {
    // The first option also labels a failure, so a case needs at least one.
    std::vector<std::string> options;
    std::string out;
    std::string err;
  };
  // The longer text wins where two begin together: 旧公司 takes the start, which leaves 旧 only the
  // fifth character, and 名 makes three. Had 旧 won, it would count 2 and 旧公司 would be absent. With
  // -v and -q together the counts go to stderr while stdout keeps its OK line.
  const std::vector<Case> cases = {
      {{"-n"}, "WOULD\t" + g + "\tGBK, 3 occurrences (旧 1, 旧公司 1, 名 1), kept GBK\n", ""},
      {{"-n", "--json"},
       "{\"path\":\"" + g +
           "\",\"status\":\"would-write\",\"encoding\":\"GBK\",\"occurrences\":3,\"stored-as\":\"GBK\","
           "\"converted\":false,\"changed\":true,\"pairs\":[{\"find\":\"旧\",\"occurrences\":1},"
           "{\"find\":\"旧公司\",\"occurrences\":1},{\"find\":\"名\",\"occurrences\":1}]}\n",
       ""},
      {{"-v", "-q"}, "OK\t" + g + "\n", g + ": 3 replaced (旧 1, 旧公司 1, 名 1)\n"},
  };
  for (const Case& c : cases) {
    // The -v case really replaces, so the file is written afresh for each case and their order
    // does not matter.
    WriteFile(g, kGbk);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--pairs", dir / "pairs.tsv", g});
    const auto result = Cli(args);
    EXPECT_EQ(result.exit, 0) << result.err;
    EXPECT_EQ(result.out, c.out) << c.options[0];
    EXPECT_EQ(result.err, c.err) << c.options[0];
  }
  // Pairs that found nothing in a file are left out of its counts.
  WriteFile(g, Hex("C3 FB"));
  // A single match is worded "1 occurrence", in the singular.
  EXPECT_EQ(Cli({"-n", "--pairs", dir / "pairs.tsv", g}).out, "WOULD\t" + g + "\tGBK, 1 occurrence (名 1), kept GBK\n");
}

TEST(CliPairs, BadTablesAreRefusedNamingTheLineBeforeAnyFileIsTouched) {
  struct Case {
    const char* table;
    std::vector<std::string> options;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a\tb\n旧\t新\n旧\t老\n", {}, "pairs.tsv line 3: 旧 is given with another replacement in /"},
      {"a\tb\n\tx\n", {}, "pairs.tsv line 2: the text to find is empty"},
      {"# c\nab\n", {}, "pairs.tsv line 2: no tab between the text to find and its replacement"},
      {"a\tb\tc\n", {}, "pairs.tsv line 1: more than one tab"},
      {"a\\x\tb\n", {}, "pairs.tsv line 1: unknown escape '\\x'"},
      {"a\tb\n😀\tb\n", {}, "pairs.tsv line 2: 原字符中含有代码页 936 无法表示的字符 U+1F600"},
      {"a\t\xB0\n", {}, "pairs.tsv line 1: the replacement text is not valid UTF-8"},
      {"a\tb\n", {"-f", "a", "-r", "c"}, "pairs.tsv line 1: a is given with another replacement in -f number 1"},
      {"", {"-f", "a", "-r", "b", "-f", "c"}, "each -f needs its own -r when several are given"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "pairs.tsv", c.table);
    // The file holds an "a", which several of these tables replace, so a run that went on past the
    // bad line would show in its content.
    WriteFile(dir / "g.txt", "abc");
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--pairs", dir / "pairs.tsv", dir / "g.txt"});
    const auto result = Cli(args);
    EXPECT_EQ(result.exit, 2) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(ReadFile(dir / "g.txt"), "abc") << c.message;
    EXPECT_FALSE(testing::Exists(dir / "g.txt.bak")) << c.message;
  }
}

// Only a different replacement for the same text is a clash. The repeated line merges with the
// first, and both matches are counted once under one entry: "a 2".
TEST(CliPairs, SamePairTwiceIsOnePair) {
  TempDir dir;
  WriteFile(dir / "pairs.tsv", "a\tb\na\tb\n");
  WriteFile(dir / "g.txt", "aa");
  const auto result = Cli({"-n", "--pairs", dir / "pairs.tsv", dir / "g.txt"});
  EXPECT_EQ(result.exit, 0) << result.err;
  EXPECT_EQ(result.out, "WOULD\t" + (dir / "g.txt") + "\tGBK, 2 occurrences (a 2), kept GBK\n");
}

TEST(CliPairs, StandardInputGivesThePairsOrTheFilesNotBoth) {
  std::istringstream in("a\tb\n");
  CliTerminal terminal;
  terminal.in = &in;
  // Both lists would have to come from the one stream, which is refused as a usage error with
  // status 2.
  const auto result = Cli({"--pairs", "-", "--files-from", "-"}, terminal);
  EXPECT_EQ(result.exit, 2);
  EXPECT_NE(result.err.find("not both"), std::string::npos) << result.err;
}

TEST(CliPairs, QuietDropsTheClosingLine) {
  TempDir dir;
  WriteFile(dir / "g.txt", "abc");
  EXPECT_EQ(Cli({"-q", "-f", "a", "-r", "b", dir / "g.txt"}).out, "OK\t" + (dir / "g.txt") + "\n");
  // The first run left "bbc", so this one has something to replace too. The closing line follows
  // the OK line on stdout.
  EXPECT_EQ(Cli({"-f", "b", "-r", "c", dir / "g.txt"}).out, "OK\t" + (dir / "g.txt") + "\n已转换替换完毕\n");
}

}  // namespace
}  // namespace quennow
