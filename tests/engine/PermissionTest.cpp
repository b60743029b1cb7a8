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

TEST(Permissions, FileThatCannotBeReplacedFailsTheCreateAndStaysPut) {
  TempDir dir;
  const std::string path = dir / "readonly.txt";
  WriteFile(path, "a");
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);  // no rename, no new file for others
  EXPECT_EQ(RunAsUser(path), "Cannot create file \"" + path + "\". " + ErrorReason(EACCES));
  EXPECT_FALSE(Exists(path + ".bak"));
  EXPECT_EQ(*ReadFile(path), "a");
}

}  // namespace
}  // namespace quennow
