// Files the user may not read or replace: the run stops with the system's
// reason and the file is left exactly as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ConvertAll.h"
#include "CodePages.h"
#include "FailureText.h"
#include "Failure.h"
#include "TempDir.h"
#include "Unprivileged.h"

namespace quennow {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The failure text of a run over one file, as an ordinary user.
std::string RunAsUser(const std::string& path) {
  return testing::RunUnprivileged([&] {
    try {
      ConvertAll(testing::Gbk(), std::vector<std::string>{path}, RunSettings{"a", "b", ExportFormat::ExportKeep},
                 nullptr);
    } catch (const Failure& e) {
      return std::string(e.what());
    }
    return std::string("no failure");
  });
}

TEST(Permissions, UnreadableFileFailsTheOpenAndStaysPut) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
  const std::string path = dir / "secret.txt";
  WriteFile(path, "a");
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  EXPECT_EQ(RunAsUser(path), "Cannot open file \"" + path + "\". " + ErrorReason(EACCES));
  EXPECT_FALSE(Exists(path + ".bak"));
  ::chmod(path.c_str(), 0600);
  EXPECT_EQ(*ReadFile(path), "a");
}

// A folder where an ordinary user may create no names, holding a file that
// they may or may not write, with or without a backup already there: the new
// content is written beside the file, so nothing can be done, and nothing
// changes.
struct FolderCase {
  const char* name;
  mode_t fileMode;
  bool backupExists;
  const char* failsOn;  // appended to the path to name what failed; nullptr: no failure
  const char* content;  // what the path holds afterwards
};

class ClosedFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ClosedFolder, NeverRewritesAFileWithoutItsBackup) {
  const FolderCase& c = GetParam();
  TempDir dir;
  const std::string path = dir / "f.txt";
  WriteFile(path, "a");
  if (c.backupExists) WriteFile(path + ".bak", "old backup");
  ASSERT_EQ(::chmod(path.c_str(), c.fileMode), 0);
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);  // no new names for others
  const std::string failure = RunAsUser(path);
  if (c.failsOn == nullptr) {
    EXPECT_EQ(failure, "no failure");
  } else {
    EXPECT_EQ(failure, "Cannot create file \"" + path + c.failsOn + "\". " + ErrorReason(EACCES));
  }
  EXPECT_EQ(*ReadFile(path), c.content);
  if (c.backupExists) {
    EXPECT_EQ(*ReadFile(path + ".bak"), "old backup");
  } else {
    EXPECT_FALSE(Exists(path + ".bak"));
  }
}

INSTANTIATE_TEST_SUITE_P(Permissions, ClosedFolder,
                         ::testing::Values(FolderCase{"ReadOnlyFile", 0644, false, "", "a"},
                                           FolderCase{"WritableFile", 0666, false, "", "a"},
                                           FolderCase{"ReadOnlyFileWithBackup", 0644, true, "", "a"},
                                           FolderCase{"WritableFileWithBackup", 0666, true, "", "a"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quennow
