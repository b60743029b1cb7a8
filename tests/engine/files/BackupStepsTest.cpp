// The steps of backups a run makes and a restore undoes, the same on every
// platform: each run keeps what it replaces under the next number, and a
// restore steps back one run at a time, keeping what it undoes.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "BackupRestore.h"
#include "CodePages.h"
#include "ConvertAll.h"
#include "Failure.h"
#include "FailureText.h"
#include "FaultySystemCalls.h"
#include "FolderWalk.h"
#include "OneFile.h"
#include "TempDir.h"
#include "TemporaryNames.h"

namespace quennow {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

using testing::kAToB;
using testing::Restore;
using testing::RunFile;

const auto Names = testing::NamesInFolder;

// Each later run keeps what it replaces under the next number; the first
// backup stays the original from before the first run.
TEST(BackupSteps, LaterRunsKeepWhatTheyReplace) {
  TempDir dir;
  WriteFile(dir / "f", "a");
  ASSERT_EQ(RunFile(dir / "f", {"a", "ab", ExportFormat::ExportKeep}), "");
  WriteFile(dir / "f", "a hand edit");  // between runs
  ASSERT_EQ(RunFile(dir / "f", {"a", "ab", ExportFormat::ExportKeep}), "");
  ASSERT_EQ(RunFile(dir / "f", {"a", "ab", ExportFormat::ExportKeep}), "");
  EXPECT_EQ(*ReadFile(dir / "f"), "abb habbnd edit");
  EXPECT_EQ(*ReadFile(dir / "f.bak"), "a");
  EXPECT_EQ(*ReadFile(dir / "f.bak.1"), "a hand edit");
  EXPECT_EQ(*ReadFile(dir / "f.bak.2"), "ab habnd edit");
  EXPECT_EQ(Names(dir), (std::set<std::string>{"f", "f.bak", "f.bak.1", "f.bak.2"}));
}

TEST(BackupSteps, SameFileTwiceInOneListKeepsBothSteps) {
  TempDir dir;
  WriteFile(dir / "f", "a");
  const std::string paths[] = {dir / "f", dir / "f"};
  ConvertAll(testing::Gbk(), paths, {"a", "aa", ExportFormat::ExportKeep}, nullptr);
  EXPECT_EQ(*ReadFile(dir / "f"), "aaaa");
  EXPECT_EQ(*ReadFile(dir / "f.bak"), "a");
  EXPECT_EQ(*ReadFile(dir / "f.bak.1"), "aa");
}

// A number taken by anything (even a folder) is passed over, never replaced.
TEST(BackupSteps, TakenNumbersArePassedOver) {
  TempDir dir;
  WriteFile(dir / "f", "a");
  WriteFile(dir / "f.bak", "first");
  ASSERT_TRUE(std::filesystem::create_directory(testing::PathOf(dir / "f.bak.1")));
  ASSERT_EQ(RunFile(dir / "f"), "");
  EXPECT_EQ(*ReadFile(dir / "f.bak.2"), "a");
  EXPECT_EQ(*ReadFile(dir / "f.bak"), "first");
}

// Restore undoes one step at a time, newest first, and keeps each undone
// version; a backup whose file is gone is simply put back.
TEST(BackupSteps, RestoreStepsBackAndKeepsWhatItUndoes) {
  TempDir dir;
  WriteFile(dir / "f", "a");
  ASSERT_EQ(RunFile(dir / "f", {"a", "ab", ExportFormat::ExportKeep}), "");  // f "ab", f.bak "a"
  ASSERT_EQ(RunFile(dir / "f", {"a", "ab", ExportFormat::ExportKeep}), "");  // f "abb", f.bak.1 "ab"
  ASSERT_EQ(Restore(dir / "f"), "");
  EXPECT_EQ(*ReadFile(dir / "f"), "ab");
  EXPECT_EQ(*ReadFile(dir / "f.bak.undone"), "abb");
  EXPECT_FALSE(Exists(dir / "f.bak.1"));
  ASSERT_EQ(Restore(dir / "f"), "");
  EXPECT_EQ(*ReadFile(dir / "f"), "a");
  EXPECT_EQ(*ReadFile(dir / "f.bak.undone.1"), "ab");
  EXPECT_EQ(Names(dir), (std::set<std::string>{"f", "f.bak.undone", "f.bak.undone.1"}));
  EXPECT_EQ(Restore(dir / "f"), "Cannot restore file \"" + (dir / "f") + "\" from \"" + (dir / "f.bak") + "\". " +
                                    ErrorReason(ENOENT));
}

TEST(BackupSteps, RestoreWithoutHardLinksKeepsWhatItUndoes) {
  TempDir dir;
  WriteFile(dir / "f", "now");
  WriteFile(dir / "f.bak", "before");
  testing::FaultySystemCalls sys;
  sys.linkError = EPERM;
  ASSERT_EQ(Restore(dir / "f", sys), "");
  EXPECT_EQ(*ReadFile(dir / "f"), "before");
  EXPECT_EQ(*ReadFile(dir / "f.bak.undone"), "now");
}

// What a kill between a run's two renames leaves: the original under its
// backup name, the path gone.
TEST(BackupSteps, OrphanBackupIsRestored) {
  TempDir dir;
  WriteFile(dir / "f", "original");
  ASSERT_EQ(RunFile(dir / "f"), "");
  std::filesystem::remove(testing::PathOf(dir / "f"));
  ASSERT_EQ(Restore(dir / "f"), "");
  EXPECT_EQ(*ReadFile(dir / "f"), "original");
  EXPECT_EQ(Names(dir), std::set<std::string>{"f"});
}

// A folder is no backup: the file is refused before anything is written.
TEST(BackupSteps, FolderAtTheBackupNameRefusesTheFile) {
  TempDir dir;
  WriteFile(dir / "f", "a");
  ASSERT_TRUE(std::filesystem::create_directory(testing::PathOf(dir / "f.bak")));
  EXPECT_EQ(RunFile(dir / "f"), "Cannot create file \"" + (dir / "f.bak") + "\". A folder of that name is in the way");
  EXPECT_EQ(*ReadFile(dir / "f"), "a");
  EXPECT_EQ(Names(dir), (std::set<std::string>{"f", "f.bak"}));
}

// A hidden file a run left (here a failed run whose clean-up failed too, as
// a kill would leave it) goes with the next run in its folder; one a live
// run holds stays, and a user's own of that name stays (BackupRulesTest,
// where locks can be held and marks read).
TEST(BackupSteps, HiddenFileOfAKilledRunGoesWithTheNextRun) {
  class KeepsHiddenFiles : public testing::FaultySystemCalls {
   public:
    int Unlinkat(int dir, const char* name) override {
      if (!IsTemporaryName(name)) return FaultySystemCalls::Unlinkat(dir, name);
      errno = EACCES;
      return -1;
    }
  };
  TempDir dir;
  WriteFile(dir / "f", "a");
  KeepsHiddenFiles sys;
  sys.unnamedError = EOPNOTSUPP;
  sys.writeBudget = 0;
  ASSERT_NE(RunFile(dir / "f", kAToB, sys), "");
  ASSERT_EQ(Names(dir).size(), 2u);  // "f" and the hidden file
  ASSERT_EQ(RunFile(dir / "f"), "");
  EXPECT_EQ(Names(dir), (std::set<std::string>{"f", "f.bak"}));
}

// Later backups take a number above every one there, so the highest is the
// newest even after one was deleted by hand; a restore takes the newest.
TEST(BackupSteps, HandDeletedBackupIsNeverRefilled) {
  TempDir dir;
  WriteFile(dir / "f", "a");
  const RunSettings grow{"a", "ab", ExportFormat::ExportKeep};
  for (int run = 0; run < 3; ++run) ASSERT_EQ(RunFile(dir / "f", grow), "");  // f.bak "a", .1 "ab", .2 "abb"
  std::filesystem::remove(testing::PathOf(dir / "f.bak.1"));
  ASSERT_EQ(RunFile(dir / "f", grow), "");  // keeps "abbb"
  ASSERT_EQ(RunFile(dir / "f", grow), "");  // keeps "abbbb"
  EXPECT_EQ(Names(dir), (std::set<std::string>{"f", "f.bak", "f.bak.2", "f.bak.3", "f.bak.4"}));
  for (const char* newest : {"abbbb", "abbb", "abb", "a"}) {
    ASSERT_EQ(Restore(dir / "f"), "");
    EXPECT_EQ(*ReadFile(dir / "f"), newest);
  }
}

// A number another run takes between the listing and the rename passes to
// the next one; nothing is replaced. Here another run takes the next free
// number each time the folder has just been listed.
TEST(BackupSteps, NumberTakenMeanwhileGoesToTheNext) {
  class RacingRun : public testing::FaultySystemCalls {
   public:
    std::string folder;
    std::vector<std::string> NamesInFolder(int dir) override {
      std::vector<std::string> names = FaultySystemCalls::NamesInFolder(dir);
      unsigned number = 1;
      while (Exists(folder + "/f.bak." + std::to_string(number))) ++number;
      WriteFile(folder + "/f.bak." + std::to_string(number), "another run's");
      return names;
    }
  };
  TempDir dir;
  WriteFile(dir / "f", "a");
  WriteFile(dir / "f.bak", "first");
  RacingRun sys;
  sys.folder = testing::Utf8Of(dir.Path());
  ASSERT_EQ(RunFile(dir / "f", kAToB, sys), "");
  unsigned highest = 0;
  while (Exists(dir / ("f.bak." + std::to_string(highest + 1)))) ++highest;
  ASSERT_GE(highest, 2u);
  EXPECT_EQ(*ReadFile(dir / ("f.bak." + std::to_string(highest))), "a");
  for (unsigned number = 1; number < highest; ++number) {
    EXPECT_EQ(*ReadFile(dir / ("f.bak." + std::to_string(number))), "another run's") << number;
  }
  EXPECT_EQ(*ReadFile(dir / "f.bak"), "first");
}

// Backups under the names earlier versions gave ("<name>.<N>.bak") are
// still restored, older than any of today's form, except where the name is
// also the first backup of a file there ("app.log.1.bak" of "app.log.1").
TEST(BackupSteps, EarlierFormBackupsAreRestoredWhereUnambiguous) {
  TempDir dir;
  WriteFile(dir / "f", "now");
  WriteFile(dir / "f.bak", "v0");
  WriteFile(dir / "f.1.bak", "v1");
  WriteFile(dir / "f.2.bak", "v2");
  WriteFile(dir / "f.bak.1", "v3");
  for (const char* newest : {"v3", "v2", "v1", "v0"}) {
    ASSERT_EQ(Restore(dir / "f"), "");
    EXPECT_EQ(*ReadFile(dir / "f"), newest);
  }

  TempDir logs;
  WriteFile(logs / "app.log", "log 0 now");
  WriteFile(logs / "app.log.bak", "log 0");
  WriteFile(logs / "app.log.1", "log 1 now");
  WriteFile(logs / "app.log.1.bak", "log 1");
  ASSERT_EQ(Restore(logs / "app.log"), "");
  EXPECT_EQ(*ReadFile(logs / "app.log"), "log 0");
  EXPECT_EQ(*ReadFile(logs / "app.log.1.bak"), "log 1");
}

// A folder run or drop never takes a backup of any form, and takes every
// other file, numbered ones among them.
TEST(BackupSteps, WalksNeverTakeBackups) {
  TempDir dir;
  const std::set<std::string> backups = {"f.txt.bak", "f.txt.bak.2", "f.txt.bak.undone", "f.txt.bak.undone.3",
                                         "f.txt.1.bak", "f.txt.undone.bak"};
  const std::set<std::string> files = {"f.txt", "app.log.1", "f.txt.bak.x", "f.txt.bakery", "f.txt.bak.01"};
  for (const std::string& name : backups) WriteFile(dir / name, "x");
  for (const std::string& name : files) WriteFile(dir / name, "x");
  std::set<std::string> taken;
  for (const std::string& path : FilesUnder(testing::Utf8Of(dir.Path())).files) {
    taken.insert(path.substr(path.find_last_of(kPathSeparators) + 1));
  }
  EXPECT_EQ(taken, files);
}

// The newest backup is the path's own file under a second name (a hard
// link, as a kill in the rename without RENAME_NOREPLACE leaves it): the
// restore says so and changes nothing.
TEST(BackupSteps, BackupThatIsTheFileItselfIsNotRestored) {
#ifdef _WIN32
  GTEST_SKIP() << "the Windows seam reports no file numbers to tell a second name by";
#endif
  TempDir dir;
  WriteFile(dir / "f", "same");
  std::filesystem::create_hard_link(testing::PathOf(dir / "f"), testing::PathOf(dir / "f.bak"));
  RestoreOutcome outcome;
  ASSERT_NO_THROW(outcome = RestoreBackup(dir / "f"));
  EXPECT_FALSE(outcome.restored);
  EXPECT_NE(outcome.message, "");
  EXPECT_EQ(Names(dir), (std::set<std::string>{"f", "f.bak"}));
  EXPECT_EQ(std::filesystem::hard_link_count(testing::PathOf(dir / "f")), 2u);
}

}  // namespace
}  // namespace quennow
