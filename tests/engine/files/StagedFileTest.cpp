// The new file of a run on a file system that cannot make nameless files:
// it has a hidden name from the start, and a second run in the same folder
// must never take it for one a killed run left, until it has its path.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "FaultySystemCalls.h"
#include "FileDescriptor.h"
#include "OneFile.h"
#include "TempDir.h"
#include "TemporaryNames.h"

namespace quennow {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A second run starts in the folder at the worst moment: the new file is
// complete and closed for writing, and about to take its path.
TEST(StagedFile, ANamedNewFileIsHeldUntilItHasItsPath) {
  TempDir dir;
  WriteFile(dir / "f", "a");
  testing::FaultySystemCalls sys;
  sys.unnamedError = EOPNOTSUPP;
  const FileDescriptor folder(SystemCalls::Real(), SystemCalls::Real().OpenFolder(dir.Path().c_str()));
  int sweeps = 0;
  sys.beforeRename = [&](const char* from, const char*) {
    if (!IsTemporaryName(from)) return;
    RemoveStaleTemporaries(folder.Get(), SystemCalls::Real());
    ++sweeps;
  };

  EXPECT_EQ(testing::RunFile(dir / "f", testing::kAToB, sys), "");

  EXPECT_GT(sweeps, 0);
  EXPECT_EQ(ReadFile(dir / "f"), "b");
  EXPECT_EQ(ReadFile(dir / "f.bak"), "a");
  EXPECT_EQ(testing::NamesInFolder(dir), (std::set<std::string>{"f", "f.bak"}));
}

}  // namespace
}  // namespace quennow
