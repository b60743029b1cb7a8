// Renaming without replacing, on each of the three ways a file system may
// offer: renameat2(RENAME_NOREPLACE), link() + unlink(), and a reservation of
// the name taken over by rename(). The file system under the tests has the
// first; the seam makes the others answer as file systems without them do,
// and everything else happens on disk.

#include "FileDescriptor.h"
#include "SystemCalls.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "FaultySystemCalls.h"
#include "TempDir.h"

namespace quennow {
namespace {

using testing::FaultySystemCalls;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

struct FallbackCase {
  const char* name;
  int renameat2Error;  // 0: renameat2 works
  int linkError;       // 0: link works
};

class RenameNoReplaceTest : public ::testing::TestWithParam<FallbackCase> {
 protected:
  RenameNoReplaceTest() {
    sys.renameat2Error = GetParam().renameat2Error;
    sys.linkError = GetParam().linkError;
  }

  // Renames a name of the folder and returns 0 or the errno of the failure.
  int Move(const std::string& from, const std::string& to) {
    errno = 0;
    return sys.RenameNoReplace(folder.Get(), from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }

  // The names in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir;
  FaultySystemCalls sys;
  FileDescriptor folder{sys, sys.OpenFolder(dir.Path().c_str())};
};

TEST_P(RenameNoReplaceTest, MovesTheFileToAFreeName) {
  WriteFile(dir / "f", "original");
  EXPECT_EQ(Move("f", "f.bak"), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"f.bak"}));
  EXPECT_EQ(*ReadFile(dir / "f.bak"), "original");
}

TEST_P(RenameNoReplaceTest, NeverReplacesAFileOrFolderOfThatName) {
  WriteFile(dir / "f", "original");
  WriteFile(dir / "f.bak", "old backup");
  ASSERT_EQ(::mkdir((dir / "g.bak").c_str(), 0700), 0);
  WriteFile(dir / "g", "other");
  EXPECT_EQ(Move("f", "f.bak"), EEXIST);
  EXPECT_EQ(Move("g", "g.bak"), EEXIST);
  EXPECT_EQ(*ReadFile(dir / "f"), "original");
  EXPECT_EQ(*ReadFile(dir / "f.bak"), "old backup");
  EXPECT_EQ(*ReadFile(dir / "g"), "other");
  EXPECT_EQ(Names(), (std::vector<std::string>{"f", "f.bak", "g", "g.bak"}));
}

TEST_P(RenameNoReplaceTest, NameTooLongMovesNothingAndLeavesNothingBehind) {
  const std::string name(253, 'n');  // fits; with ".bak" it is over NAME_MAX
  WriteFile(dir / name, "original");
  EXPECT_EQ(Move(name, (name + ".bak")), ENAMETOOLONG);
  EXPECT_EQ(Names(), (std::vector<std::string>{name}));
  EXPECT_EQ(*ReadFile(dir / name), "original");
}

TEST_P(RenameNoReplaceTest, MissingFileMovesNothingAndLeavesNothingBehind) {
  EXPECT_EQ(Move("gone", "gone.bak"), ENOENT);
  EXPECT_EQ(Names(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(SystemCalls, RenameNoReplaceTest,
                         ::testing::Values(FallbackCase{"Renameat2", 0, 0},
                                           FallbackCase{"LinkWhereNoReplaceIsInvalid", EINVAL, 0},
                                           FallbackCase{"LinkWhereRenameat2IsMissing", ENOSYS, 0},
                                           FallbackCase{"ReservationWhereLinksAreRefused", EINVAL, EPERM},
                                           FallbackCase{"ReservationWhereNothingIsSupported", ENOTSUP, ENOTSUP}),
                         [](const auto& info) { return std::string(info.param.name); });

// A step that fails part-way leaves the file under its old name and nothing
// under the new one, and the caller hears the step's own errno.
struct StepFailure {
  const char* name;
  int renameat2Error;
  int linkError;
  bool unlinkFails;  // the original's name cannot be removed after the link
  int renameError;
  int expected;
};

class RenameNoReplaceFailureTest : public ::testing::TestWithParam<StepFailure> {};

TEST_P(RenameNoReplaceFailureTest, LeavesTheFileWhereItWas) {
  const StepFailure& step = GetParam();
  TempDir dir;
  WriteFile(dir / "f", "original");
  FaultySystemCalls sys;
  sys.renameat2Error = step.renameat2Error;
  sys.linkError = step.linkError;
  sys.renameError = step.renameError;
  if (step.unlinkFails) {
    sys.failUnlinkOf = dir / "f";
    sys.unlinkError = EROFS;
  }
  EXPECT_EQ(sys.RenameNoReplace(FileDescriptor(sys, sys.OpenFolder(dir.Path().c_str())).Get(), "f", "f.bak"), -1);
  EXPECT_EQ(errno, step.expected);
  EXPECT_FALSE(testing::Exists(dir / "f.bak"));
  EXPECT_EQ(*ReadFile(dir / "f"), "original");
}

INSTANTIATE_TEST_SUITE_P(
    SystemCalls, RenameNoReplaceFailureTest,
    ::testing::Values(
        // Only "not supported" answers send renameat2 to another way.
        StepFailure{"OtherRenameat2FailuresAreNotRetriedAnotherWay", EACCES, 0, false, 0, EACCES},
        StepFailure{"LinkWhoseOriginalCannotBeRemovedIsUndone", EINVAL, 0, true, 0, EROFS},
        StepFailure{"ReservationIsRemovedWhenTheRenameOntoItFails", EINVAL, EPERM, false, EIO, EIO}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quennow
