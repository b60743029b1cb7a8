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

// A second run starts in the folder at the worst moments: the new file is
// complete and about to take its path, and then in the very call that gives
// it its path. Its lock (on Windows: its open handle) holds.
TEST(StagedFile, ANamedNewFileIsHeldUntilItHasItsPath) {
  TempDir dir;
  WriteFile(dir / "f", "a");
  testing::FaultySystemCalls sys;
  sys.unnamedError = EOPNOTSUPP;
  int sweepsAtTheRename = 0;
  {
    const FileSite site(dir / "f", sys);
    const auto secondRunsCleanUp = [&] { RemoveStaleTemporaries(site.Folder(), SystemCalls::Real()); };
    sys.beforeRename = [&](const char* from, const char*) {
      if (!IsTemporaryName(from)) return;
      ++sweepsAtTheRename;
      secondRunsCleanUp();
    };
    StagedFile staged(site, std::nullopt, -1, sys);
    staged.Write("b", 1);
    staged.Finish(false);
    secondRunsCleanUp();
    EXPECT_EQ(staged.PlaceAs("g", false), 0);
  }
  EXPECT_EQ(sweepsAtTheRename, 1);
  EXPECT_EQ(ReadFile(dir / "g"), "b");
  EXPECT_EQ(testing::NamesInFolder(dir), (std::set<std::string>{"f", "g"}));
}

// Only a hidden file a run made is ever removed as a killed run's: a user's
// own file of the same form stays, wherever no mark can tell them apart.
TEST(StagedFile, AUsersOwnFileOfTheHiddenFormStays) {
  TempDir dir;
  const std::string own = ".quennow-0123456789abcdef.tmp";
  WriteFile(dir / own, "mine");
  const std::string left = FreshTemporaryName();  // what a killed run leaves
  WriteFile(dir / left, "half written");
  ASSERT_TRUE(IsRunsTemporaryName(left));
  ASSERT_FALSE(IsRunsTemporaryName(own));
  const FileDescriptor folder(SystemCalls::Real(), SystemCalls::Real().OpenFolder(dir.Path().string().c_str()));
  RemoveStaleTemporaries(folder.Get(), SystemCalls::Real());
  EXPECT_EQ(ReadFile(dir / own), "mine");
}

#ifdef _WIN32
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
