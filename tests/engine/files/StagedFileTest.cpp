// The new file of a run on a file system that cannot make nameless files:
// it has a hidden name from the start, and a second run in the same folder
// must never take it for one a killed run left, until it has its path.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include "SystemErrorWin32.h"
#endif

#include <cstring>
#include <optional>
#include <set>
#include <string>

#include "FaultySystemCalls.h"
#include "FileDescriptor.h"
#include "FileSite.h"
#include "StagedFile.h"
#include "OneFile.h"
#include "TempDir.h"
#include "TemporaryNames.h"

namespace quennow {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

#ifndef _WIN32  // flock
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
#else
// Another program (a virus scanner) holds the new file open for a moment as
// the run discards it: it is still gone once the run is over.
TEST(StagedFile, ADiscardedFileHeldByAnotherProgramForAMomentIsStillRemoved) {
  TempDir dir;
  WriteFile(dir / "f", "a");
  testing::FaultySystemCalls sys;
  sys.unlinkError = ErrorNumberFromWin32(ERROR_SHARING_VIOLATION);
  sys.failTemporaryUnlinks = 3;
  {
    const FileSite site(dir / "f", sys);
    StagedFile staged(site, std::nullopt, -1, sys);
    staged.Write("b", 1);
    staged.Finish(false);
  }
  EXPECT_EQ(sys.failTemporaryUnlinks, 0);
  EXPECT_EQ(testing::NamesInFolder(dir), (std::set<std::string>{"f"}));
}
#endif

}  // namespace
}  // namespace quennow
