// Names of files from a list (--files-from, -0), and a folder named without
// -R: a failure of its own that says what to add.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "CliInProcess.h"
#include "FailureText.h"
#include "OneFile.h"
#include "TempDir.h"

namespace quennow {
namespace {

using testing::Cli;
using testing::CliResult;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(CliFileLists, NamesComeFromListsAfterTheCommandLinesFiles) {
  TempDir dir;
  // Names as lists hold them: a space, a GBK name's bytes, a newline (with -0).
  const std::string spaced = dir / "with space.txt";
  const std::string gbkName = dir / "\xD6\xD0.txt";
  const std::string newline = dir / "two\nlines.txt";
  for (const std::string& path : {spaced, gbkName, newline, dir / "first.txt"}) WriteFile(path, "a");
  WriteFile(dir / "lines", spaced + "\n\n" + gbkName + "\n");
  WriteFile(dir / "nul", newline + std::string(1, '\0'));

  const CliResult lines = Cli({"-f", "a", "-r", "b", "--files-from", dir / "lines", dir / "first.txt"});
  ASSERT_EQ(lines.exit, 0) << lines.err;
  EXPECT_EQ(lines.out, "OK\t" + (dir / "first.txt") + "\nOK\t" + spaced + "\nOK\t" + gbkName + "\n已转换替换完毕\n");
  const CliResult nul = Cli({"-0", "-f", "a", "-r", "b", "--files-from", dir / "nul"});
  ASSERT_EQ(nul.exit, 0) << nul.err;
  EXPECT_EQ(ReadFile(newline), "b");
}

TEST(CliFileLists, StandardInputIsTheListNamedDash) {
  TempDir dir;
  WriteFile(dir / "x.txt", "a");
  WriteFile(dir / "-", "a");  // "-" as a FILE stays the file of that name
  std::istringstream in(dir / "x.txt" + "\n");
  CliTerminal terminal;
  terminal.in = &in;
  const CliResult r = Cli({"-q", "-f", "a", "-r", "b", "--files-from", "-"}, terminal);
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "x.txt"), "b");
  EXPECT_EQ(ReadFile(dir / "-"), "a");
}

TEST(CliFileLists, AListThatCannotBeReadTouchesNothing) {
  TempDir dir;
  WriteFile(dir / "x.txt", "a");
  const CliResult r = Cli({"-f", "a", "-r", "b", dir / "x.txt", "--files-from", dir / "no-list"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.err, "quennow-cli: Cannot open file \"" + (dir / "no-list") + "\". " + ErrorReason(ENOENT) + "\n");
  EXPECT_EQ(ReadFile(dir / "x.txt"), "a");
}

// A folder named without -R: its own failure, with what to add. A preview
// and --keep-going go on past it; a run ends before any file is touched.
TEST(CliFileLists, AFolderWithoutRecursiveIsAFailureOfItsOwn) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path() / "d");
  WriteFile(dir / "x.txt", "a");
  const std::string message =
      "quennow-cli: Cannot open file \"" + (dir / "d") + "\". " + ErrorReason(EISDIR) + " (add -R to take the files in it)\n";

  const CliResult preview = Cli({"-n", "-f", "a", "-r", "b", dir / "d", dir / "x.txt"});
  EXPECT_EQ(preview.exit, 1);
  EXPECT_EQ(preview.out, "WOULD\t" + (dir / "x.txt") + "\tGBK, 1 occurrence, kept GBK\n");
  EXPECT_EQ(preview.err, message);

  const CliResult run = Cli({"-f", "a", "-r", "b", dir / "x.txt", dir / "d"});
  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(run.err, message);
  EXPECT_EQ(ReadFile(dir / "x.txt"), "a");

  const CliResult goingOn = Cli({"-q", "--keep-going", "-f", "a", "-r", "b", dir / "d", dir / "x.txt"});
  EXPECT_EQ(goingOn.exit, 1);
  EXPECT_EQ(ReadFile(dir / "x.txt"), "b");
}

}  // namespace
}  // namespace quennow
