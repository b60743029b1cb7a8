// A run killed inside a rename on a file system with neither no-replace
// renames nor hard links, where the name is first taken by an empty
// placeholder: a later run refuses the placeholder rather than call it a
// file, and a restore clears it and brings the original back.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>

#include "FailureText.h"
#include "FaultySystemCalls.h"
#include "OneFile.h"
#include "TempDir.h"
#include "TemporaryNames.h"

namespace quennow {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A file system without RENAME_NOREPLACE, hard links or nameless files.
void WithoutLinks(testing::FaultySystemCalls& sys) {
  sys.renameat2Error = EINVAL;
  sys.linkError = EPERM;
  sys.unnamedError = EOPNOTSUPP;
}

// Runs a -> b over `path` in a child that dies (as by SIGKILL: no clean-up
// runs) just before the rename into the name `to` would replace its
// placeholder.
void KillRunAtTheRenameTo(const std::string& path, const std::string& to) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    testing::FaultySystemCalls sys;
    WithoutLinks(sys);
    sys.beforeRename = [&](const char*, const char* target) {
      struct stat st {};
      if (target == to && ::lstat((path.substr(0, path.rfind('/') + 1) + target).c_str(), &st) == 0) ::_exit(0);
    };
    (void)testing::RunFile(path, testing::kAToB, sys);
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run was not killed at the rename to " << to;
}

bool IsPlaceholder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0 && (st.st_mode & 07777) == 0;
}

TEST(KilledRename, APlaceholderAtThePathIsRefusedByARunAndClearedByARestore) {
  TempDir dir;
  WriteFile(dir / "f", "a");
  KillRunAtTheRenameTo(dir / "f", "f");
  ASSERT_TRUE(IsPlaceholder(dir / "f"));
  ASSERT_EQ(ReadFile(dir / "f.bak"), "a");

  EXPECT_EQ(testing::RunFile(dir / "f"),
            "Cannot open file \"" + (dir / "f") +
                "\". An unfinished rename left an empty placeholder here; quennow-cli --restore puts the original back");
  EXPECT_TRUE(IsPlaceholder(dir / "f"));

  EXPECT_EQ(testing::Restore(dir / "f"), "");
  EXPECT_EQ(ReadFile(dir / "f"), "a");
  for (const std::string& name : testing::NamesInFolder(dir)) {
    EXPECT_FALSE(IsPlaceholder(dir / name)) << name;
    EXPECT_TRUE(name == "f" || IsTemporaryName(name)) << name;
  }
  // The next run clears the killed run's hidden file and goes through.
  EXPECT_EQ(testing::RunFile(dir / "f"), "");
  EXPECT_EQ(testing::NamesInFolder(dir), (std::set<std::string>{"f", "f.bak"}));
}

TEST(KilledRename, APlaceholderUnderTheNewestBackupNameIsPassedByARestore) {
  TempDir dir;
  WriteFile(dir / "f", "a");
  ASSERT_EQ(testing::RunFile(dir / "f"), "");  // f.bak: "a"
  WriteFile(dir / "f", "a2");                     // edited by hand since
  KillRunAtTheRenameTo(dir / "f", "f.bak.1");
  ASSERT_TRUE(IsPlaceholder(dir / "f.bak.1"));

  EXPECT_EQ(testing::Restore(dir / "f"), "");
  EXPECT_EQ(ReadFile(dir / "f"), "a");
  EXPECT_FALSE(testing::Exists(dir / "f.bak.1"));
  EXPECT_EQ(ReadFile(dir / "f.bak.undone"), "a2");
}

}  // namespace
}  // namespace quennow
