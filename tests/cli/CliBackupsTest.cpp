// quennow-cli's backups on every platform: files with nothing to change
// get none, and a restore over a folder gives each file its own.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CliInProcess.h"
#include "OneFile.h"
#include "TempDir.h"

namespace quennow {
namespace {

using testing::Cli;
using testing::CliResult;
using testing::NamesInFolder;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Runs that find nothing to change leave files exactly as they are: seven
// runs make no backup, the summary counts such files apart, and a file that
// does change beside them is written as always.
TEST(CliBackups, FilesWithNothingToChangeAreLeftAsTheyAre) {
  TempDir dir;
  WriteFile(dir / "z.txt", "nothing to find\n");
  WriteFile(dir / "a.txt", "an a\n");
  for (int run = 0; run < 7; ++run) {
    const CliResult r = Cli({"--summary", "-f", "zz", "-r", "y", dir / "z.txt"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, "OK\t" + (dir / "z.txt") + "\n已转换替换完毕\n");
  }
  EXPECT_EQ(NamesInFolder(dir), (std::set<std::string>{"a.txt", "z.txt"}));

  const CliResult r = Cli({"--summary", "--json", "-f", "a", "-r", "b", dir / "z.txt", dir / "a.txt"});
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_NE(r.out.find("\"occurrences\":0,\"stored-as\":\"GBK\",\"converted\":false,\"changed\":false}"),
            std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"occurrences\":2,\"stored-as\":\"GBK\",\"converted\":false,\"changed\":true}"),
            std::string::npos) << r.out;
  EXPECT_NE(r.err.find("quennow-cli: 1 file written, 1 unchanged, 2 occurrences, 0 converted, 0 failed"),
            std::string::npos) << r.err;
  EXPECT_EQ(NamesInFolder(dir), (std::set<std::string>{"a.txt", "a.txt.bak", "z.txt"}));
}

// Rotated logs: "app.log.1.bak" is the first backup of "app.log.1", never a
// later one of "app.log". Each file gets back its own original, run after
// run, and a walk never takes a backup of any form.
TEST(CliBackups, RestoreOverRotatedLogsGivesEachFileItsOwnBackups) {
  TempDir dir;
  const std::string folder = testing::Utf8Of(dir.Path());
  const std::vector<std::string> logs = {"app.log", "app.log.1", "app.log.2"};
  for (const std::string& name : logs) WriteFile(dir / name, name + " old");
  ASSERT_EQ(Cli({"-R", "-f", "old", "-r", "new", folder}).exit, 0);
  const CliResult second = Cli({"-R", "-f", "new", "-r", "newer", folder});
  ASSERT_EQ(second.exit, 0) << second.err;
  EXPECT_EQ(second.out, "OK\t" + (dir / "app.log") + "\nOK\t" + (dir / "app.log.1") + "\nOK\t" + (dir / "app.log.2") +
                            "\n已转换替换完毕\n");
  for (const char* version : {" new", " old"}) {
    const CliResult r = Cli({"--restore", "-R", folder});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, "RESTORED\t" + (dir / "app.log") + "\nRESTORED\t" + (dir / "app.log.1") + "\nRESTORED\t" +
                         (dir / "app.log.2") + "\n");
    for (const std::string& name : logs) EXPECT_EQ(*ReadFile(dir / name), name + version) << name;
  }
}

}  // namespace
}  // namespace quennow
