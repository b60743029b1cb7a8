// The steps of backups a run makes and a restore undoes, the same on every
// platform: each run keeps what it replaces under the next number, and a
// restore steps back one run at a time, keeping what it undoes.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "BackupRestore.h"
#include "CodePages.h"
#include "ConvertAll.h"
#include "Failure.h"
#include "FailureText.h"
#include "FaultySystemCalls.h"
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
  EXPECT_EQ(*ReadFile(dir / "f.1.bak"), "a hand edit");
  EXPECT_EQ(*ReadFile(dir / "f.2.bak"), "ab habnd edit");
  EXPECT_EQ(Names(dir), (std::set<std::string>{"f", "f.bak", "f.1.bak", "f.2.bak"}));
}

TEST(BackupSteps, SameFileTwiceInOneListKeepsBothSteps) {
  TempDir dir;
  WriteFile(dir / "f", "a");
  const std::string paths[] = {dir / "f", dir / "f"};
  ConvertAll(testing::Gbk(), paths, {"a", "aa", ExportFormat::ExportKeep}, nullptr);
  EXPECT_EQ(*ReadFile(dir / "f"), "aaaa");
  EXPECT_EQ(*ReadFile(dir / "f.bak"), "a");
  EXPECT_EQ(*ReadFile(dir / "f.1.bak"), "aa");
}

// A number taken by anything (even a folder) is passed over, never replaced.
TEST(BackupSteps, TakenNumbersArePassedOver) {
  TempDir dir;
  WriteFile(dir / "f", "a");
  WriteFile(dir / "f.bak", "first");
  ASSERT_TRUE(std::filesystem::create_directory(testing::PathOf(dir / "f.1.bak")));
  ASSERT_EQ(RunFile(dir / "f"), "");
  EXPECT_EQ(*ReadFile(dir / "f.2.bak"), "a");
  EXPECT_EQ(*ReadFile(dir / "f.bak"), "first");
}

// Restore undoes one step at a time, newest first, and keeps each undone
// version; a backup whose file is gone is simply put back.
TEST(BackupSteps, RestoreStepsBackAndKeepsWhatItUndoes) {
  TempDir dir;
  WriteFile(dir / "f", "a");
  ASSERT_EQ(RunFile(dir / "f", {"a", "ab", ExportFormat::ExportKeep}), "");  // f "ab", f.bak "a"
  ASSERT_EQ(RunFile(dir / "f", {"a", "ab", ExportFormat::ExportKeep}), "");  // f "abb", f.1.bak "ab"
  ASSERT_EQ(Restore(dir / "f"), "");
  EXPECT_EQ(*ReadFile(dir / "f"), "ab");
  EXPECT_EQ(*ReadFile(dir / "f.undone.bak"), "abb");
  EXPECT_FALSE(Exists(dir / "f.1.bak"));
  ASSERT_EQ(Restore(dir / "f"), "");
  EXPECT_EQ(*ReadFile(dir / "f"), "a");
  EXPECT_EQ(*ReadFile(dir / "f.undone.1.bak"), "ab");
  EXPECT_EQ(Names(dir), (std::set<std::string>{"f", "f.undone.bak", "f.undone.1.bak"}));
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
  EXPECT_EQ(*ReadFile(dir / "f.undone.bak"), "now");
}

TEST(BackupSteps, OrphanBackupIsRestored) {
  TempDir dir;
  WriteFile(dir / "f.bak", "original");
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

// A hidden file a killed run left goes with the next run in its folder;
// one a live run holds stays (BackupRulesTest, where locks can be held).
TEST(BackupSteps, HiddenFileOfAKilledRunGoesWithTheNextRun) {
  TempDir dir;
  WriteFile(dir / "f", "a");
  const std::string left = FreshTemporaryName();
  WriteFile(dir / left, "half written");
  ASSERT_EQ(RunFile(dir / "f"), "");
  EXPECT_EQ(Names(dir), (std::set<std::string>{"f", "f.bak"}));
}

}  // namespace
}  // namespace quennow
