// The console's Ctrl-C on Windows, delivered for real: the system runs the
// program's handler on a thread of its own while the run goes on, here at
// the worst moment, between a file's two renames. The path must have its
// file again before the process ends.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "CodePages.h"
#include "ConvertAll.h"
#include "EndingSignals.h"
#include "FaultySystemCalls.h"
#include "OneFile.h"
#include "ProcessSetUp.h"
#include "TempDir.h"
#include "TemporaryNames.h"

namespace quennow {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The file the death test's child runs on: the child runs the test from
// its start, and takes this one instead of a temporary folder of its own.
constexpr const char* kChildsFile = "QUENNOW_TEST_CTRL_C_FILE";
// The child's exit code when it cannot have a console event delivered.
constexpr int kNoConsoleEvents = 77;

// In the child: a console of its own, so that the event reaches this
// process alone (Wine without a terminal gives none at all), the programs'
// set-up, then a run whose new file, about to take the path the original
// has just left, sends Ctrl-C and goes on only once a handler is under way.
[[noreturn]] void RunAndPressCtrlCBetweenTheRenames(const std::string& path) {
  ::FreeConsole();
  if (!::AllocConsole()) std::_Exit(kNoConsoleEvents);
  ::SetConsoleCtrlHandler(nullptr, FALSE);  // Ctrl-C taken, not ignored
  SetUpProcess();
  testing::FaultySystemCalls sys;
  sys.beforeRename = [](const char* from, const char*) {
    if (!IsTemporaryName(from)) return;
    if (!::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) std::_Exit(kNoConsoleEvents);
    // Without a handler of the program's own, the system's ends the
    // process here, the path empty.
    while (!EndingBegun()) ::Sleep(1);
  };
  const std::string paths[] = {path};
  ConvertAll(testing::Gbk(), paths, testing::kAToB, [](std::size_t) {}, sys, 2);
  std::_Exit(0);  // or the handler's end of the process, whichever comes first
}

TEST(ConsoleEvents, CtrlCBetweenAFilesTwoRenamesWaitsUntilThePathHasItsFile) {
  if (const char* childs = std::getenv(kChildsFile); childs != nullptr && *childs != '\0') {
    RunAndPressCtrlCBetweenTheRenames(childs);
  }
  TempDir dir;
  const std::string path = dir / "f";
  WriteFile(path, "a");
  ASSERT_EQ(::_putenv_s(kChildsFile, path.c_str()), 0);
  // However the process ended (the handler lets the system end it), what
  // counts is what it left on disk.
  int exitCode = -1;
  const auto noted = [&](int code) {
    exitCode = code;
    return true;
  };
  EXPECT_EXIT(RunAndPressCtrlCBetweenTheRenames(path), noted, "");
  ::_putenv_s(kChildsFile, "");
  if (exitCode == kNoConsoleEvents) GTEST_SKIP() << "no console event could be delivered here";
  EXPECT_EQ(ReadFile(path), "b");
  EXPECT_EQ(ReadFile(dir / "f.bak"), "a");
  EXPECT_EQ(testing::NamesInFolder(dir), (std::set<std::string>{"f", "f.bak"}));
}

}  // namespace
}  // namespace quennow
