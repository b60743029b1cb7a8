// --include and --exclude patterns on the paths below the folder named.

#include "PathPatterns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliInProcess.h"
#include "TempDir.h"

namespace quennow {
namespace {

using Strings = std::vector<std::string>;

TEST(BraceAlternatives, SpellOutEveryChoice) {
  EXPECT_EQ(BraceAlternatives("*.{txt,md}"), (Strings{"*.txt", "*.md"}));
  // The leftmost group changes slowest, so both choices of {c,d} come out for a before b has its
  // turn.
  EXPECT_EQ(BraceAlternatives("{a,b}/{c,d}"), (Strings{"a/c", "a/d", "b/c", "b/d"}));
  EXPECT_EQ(BraceAlternatives("x{a,{b,c}}"), (Strings{"xa", "xb", "xc"}));
  // With no comma, no closing brace or an escaped opening one there is no choice to make: the
  // pattern comes back whole as the only entry, its backslash included.
  EXPECT_EQ(BraceAlternatives("{a}"), (Strings{"{a}"}));
  EXPECT_EQ(BraceAlternatives("{a,b"), (Strings{"{a,b"}));
  EXPECT_EQ(BraceAlternatives("\\{a,b}"), (Strings{"\\{a,b}"}));
}

struct PatternCase {
  const char* pattern;
  const char* path;
  bool matches;
};

// Holds no state; it only carries the PatternCase to the test body.
class PathPatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PathPatternTest, MatchesThePathBelowTheFolderNamed) {
  // The second argument turns case folding off, which is why *.txt must not match C.TXT here.
  PathPatterns patterns({GetParam().pattern}, false);
  EXPECT_EQ(patterns.Matches(GetParam().path), GetParam().matches) << GetParam().pattern << " " << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathPatternTest,
    ::testing::Values(PatternCase{"*.txt", "a/b/c.txt", true}, PatternCase{"*.txt", "c.txt.bak", false},
                      PatternCase{"build/", "build/x/y.txt", true}, PatternCase{"build/", "a/build/y.txt", true},
                      PatternCase{"build/", "build.txt", false}, PatternCase{"build", "a/build/y.txt", true},
                      PatternCase{"src/**/*.txt", "src/a/b/c.txt", true},
                      PatternCase{"src/**/*.txt", "lib/src/c.txt", false}, PatternCase{"**/*.txt", "c.txt", true},
                      PatternCase{"*.{txt,md}", "d/r.md", true}, PatternCase{"*.{txt,md}", "d/r.log", false},
                      PatternCase{".git", ".git/config", true}, PatternCase{"c.*", "c.log", true},
                      PatternCase{"*.txt", "C.TXT", false}));

TEST(PathPatterns, IgnoreCaseAsOnWindowsAndSayWhatMatchedNothing) {
  // Unmatched reports on the Matches calls made before it: C.TXT used up *.txt, while buld/
  // differs from build by a letter and stays on the list.
  PathPatterns patterns({"*.txt", "buld/"}, true);
  EXPECT_TRUE(patterns.Matches("C.TXT"));
  EXPECT_FALSE(patterns.Matches("build/a.log"));
  EXPECT_EQ(patterns.Unmatched(), Strings{"buld/"});
}

#ifndef _WIN32  // the expected lines name files with "/"
// Through the command line: a folder left out by its name, files chosen by
// a path, and a word about a pattern that chose nothing.
TEST(PathPatterns, ChooseTheFilesOfARecursiveRun) {
  testing::TempDir dir;
  for (const char* name : {"d/a.txt", "d/b.md", "d/build/c.txt", "d/src/x/e.txt", "d/f.log"}) {
    std::filesystem::create_directories((dir.Path() / name).parent_path());
    testing::WriteFile(dir / name, "a");
  }
  const testing::CliResult r = testing::Cli({"-R", "-n", "-q", "--include", "*.{txt,md}", "--exclude", "build/",
                                             "--exclude", "nothing-here", dir / "d"});
  EXPECT_EQ(r.exit, 0) << r.err;
  // No text to find is given, so each file chosen is listed with 0 occurrences.
  const std::string would = "\tGBK, 0 occurrences, kept GBK, unchanged\n";
  // d/build/c.txt fits the --include pattern, yet --exclude has the last word. f.log is left out
  // because no --include pattern fits it.
  EXPECT_EQ(r.out, "WOULD\t" + (dir / "d/a.txt") + would + "WOULD\t" + (dir / "d/b.md") + would + "WOULD\t" +
                       (dir / "d/src/x/e.txt") + would);
  // build/ did leave a file out and so is not mentioned. The notice appears in spite of -q and
  // does not change the exit status.
  EXPECT_EQ(r.err, "quennow-cli: --exclude nothing-here matched no file\n");
}
#endif

}  // namespace
}  // namespace quennow
