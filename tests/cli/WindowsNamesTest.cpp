// File names as a Windows command line gives them: "*" and "?" in FILE
// arguments stand for the names that match (cmd passes them as typed), and
// the files of a walked folder are written with the system's separator.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "CliInProcess.h"
#include "FailureText.h"
#include "TempDir.h"

namespace quennow::testing {
namespace {

// d\b.txt, d\a.txt, d\c.log and d\sub\c.txt, each "old".
struct Tree {
  Tree() {
    std::filesystem::create_directories(PathOf(dir / "d\\sub"));
    for (const char* name : {"d\\b.txt", "d\\a.txt", "d\\c.log", "d\\sub\\c.txt"}) WriteFile(dir / name, "old");
  }
  std::string operator/(const std::string& name) const { return dir / name; }
  TempDir dir;
};

struct PatternCase {
  const char* name;
  std::vector<std::string> args;  // after "-n"; "D\\" stands for the tree's folder d
  std::string out;                // "D\\" likewise
  int exit;
};

class WildcardTest : public ::testing::TestWithParam<PatternCase> {};

std::string InTree(const Tree& tree, std::string text) {
  for (std::size_t at = 0; (at = text.find("D\\", at)) != std::string::npos;) {
    const std::string folder = tree / "d\\";
    text.replace(at, 2, folder);
    at += folder.size();
  }
  return text;
}

TEST_P(WildcardTest, ExpandsFileArgumentsOnly) {
  Tree tree;
  std::vector<std::string> args{"-n"};
  for (const std::string& arg : GetParam().args) args.push_back(InTree(tree, arg));
  const CliResult r = Cli(args);
  EXPECT_EQ(r.exit, GetParam().exit) << r.err;
  EXPECT_EQ(r.out, InTree(tree, GetParam().out));
}

const std::string kWould = "\tGBK, 0 occurrences, kept GBK, unchanged\n";

INSTANTIATE_TEST_SUITE_P(
    Patterns, WildcardTest,
    ::testing::Values(
        // in the names' order, folders left out without -R
        PatternCase{"Star", {"D\\*.txt"}, "WOULD\tD\\a.txt" + kWould + "WOULD\tD\\b.txt" + kWould, 0},
        PatternCase{"Question", {"D\\?.log"}, "WOULD\tD\\c.log" + kWould, 0},
        PatternCase{"EverythingButFolders", {"D\\*"},
                    "WOULD\tD\\a.txt" + kWould + "WOULD\tD\\b.txt" + kWould + "WOULD\tD\\c.log" + kWould, 0},
        // a pattern that matches nothing is a file that cannot be opened
        PatternCase{"NoMatch", {"D\\*.doc"}, "", 1},
        // the search text is a text, not a pattern
        PatternCase{"SearchTextKeepsItsStar", {"-f", "*", "D\\a.txt"}, "WOULD\tD\\a.txt" + kWould, 0},
        // with -R a matching folder is walked, its files joined by "\"
        PatternCase{"RecursiveWalksMatchingFolders", {"-R", "D\\s*"}, "WOULD\tD\\sub\\c.txt" + kWould, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A pattern that matched nothing is a file not found, not an invalid name.
TEST(WildcardTest, APatternMatchingNothingIsAFileNotFound) {
  Tree tree;
  const CliResult r = Cli({"-f", "a", tree / "d\\*.doc", tree / "d\\a.txt"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.err, "quennow-cli: Cannot open file \"" + (tree / "d\\*.doc") + "\". " + ErrorReason(ENOENT) + "\n");
  EXPECT_EQ(r.out, "");
}

TEST(WindowsSeparatorTest, AWalkedFolderNamesItsFilesWithBackslashes) {
  Tree tree;
  const CliResult r = Cli({"-R", "-n", "--include", "c.txt", tree / "d"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "WOULD\t" + (tree / "d\\sub\\c.txt") + kWould);
}

}  // namespace
}  // namespace quennow::testing
