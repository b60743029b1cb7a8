// A folder below the one a walk was given, replaced by a link (a reparse
// point) to a folder outside once the walk has listed it: neither the run
// nor the restore of the files found there may reach where the link leads.
// The link is made for real: a directory symbolic link where the system
// lets this user make one, else, under Wine (whose CreateSymbolicLinkW makes
// nothing and which sets no reparse point), a link of the host's file
// system made by the host's ln, which Wine shows as a reparse point.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BackupRestore.h"
#include "CodePages.h"
#include "ConvertAll.h"
#include "Failure.h"
#include "FailureText.h"
#include "FolderWalk.h"
#include "OneFile.h"
#include "TempDir.h"

namespace quennow {
namespace {

using testing::PathOf;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

bool IsLink(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(PathOf(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The host's path of a name in a folder, where the program runs under
// Wine: the folder's path there, and the name itself, never where a link
// of that name leads.
std::string HostPathOf(const std::string& path) {
  using HostName = char*(CDECL*)(LPCWSTR);
  const auto hostName = reinterpret_cast<HostName>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (hostName == nullptr) return {};
  char* folder = hostName(PathOf(path).parent_path().c_str());
  if (folder == nullptr) return {};
  const std::string host = std::string(folder) + "/" + testing::Utf8Of(PathOf(path).filename());
  ::HeapFree(::GetProcessHeap(), 0, folder);
  return host;
}

// Starts a program of Wine's host (Wine starts one as any other program)
// on host paths; false where it could not be started. Wine gives no exit
// code of such a program, nor always waits for it: the caller looks at
// what it did.
bool RunHostProgram(const std::wstring& program, const std::wstring& options,
                    const std::vector<std::string>& hostPaths) {
  std::wstring command = program + L" " + options;
  for (const std::string& path : hostPaths) {
    if (path.empty()) return false;
    command += L" \"" + PathOf(path).wstring() + L"\"";
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
    return false;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return true;
}

// A link at `link` to the folder `target`; false where none can be made.
bool MakeFolderLink(const std::string& target, const std::string& link) {
  if (::CreateSymbolicLinkW(PathOf(link).c_str(), PathOf(target).c_str(),
                            SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
      IsLink(link)) {
    return true;
  }
  if (!RunHostProgram(L"Z:\\bin\\ln", L"-s", {HostPathOf(target), HostPathOf(link)})) return false;
  // Wine may report the host program done before it is: its link is
  // waited for (20 s at most, for a program that failed).
  for (int wait = 0; wait < 2000 && !IsLink(link); ++wait) ::Sleep(10);
  return IsLink(link);
}

// Removes the link alone, never what it leads to.
void RemoveFolderLink(const std::string& link) {
  if (::RemoveDirectoryW(PathOf(link).c_str()) || !RunHostProgram(L"Z:\\bin\\rm", L"-f", {HostPathOf(link)})) return;
  for (int wait = 0; wait < 2000 && testing::Exists(link); ++wait) ::Sleep(10);
}

// Every file under `folder` with its bytes: what a run may not change
// outside the folder it was given.
std::map<std::string, std::string> Contents(const std::string& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(PathOf(folder))) {
    if (entry.is_regular_file()) contents[testing::Utf8Of(entry.path())] = *ReadFile(testing::Utf8Of(entry.path()));
  }
  return contents;
}

std::vector<std::string> RestoreWalk(const std::string& folder) {
  std::vector<std::string> found;
  for (const WalkEntry& entry : WalkFolder(folder, WalkFor::Restore)) {
    if (entry.passedOver == PassedOver::No) found.push_back(entry.path);
  }
  return found;
}

std::vector<std::string> FilesOfWalk(const std::string& folder) { return FilesUnder(folder).files; }

std::string RunWalked(const std::string& path) {
  const std::vector<std::string> paths{path};
  try {
    ConvertAll(testing::Gbk(), paths, testing::kAToB, {}, SystemCalls::Real(), 2);
  } catch (const Failure& e) {
    return e.what();
  }
  return "";
}

struct FolderSwapCase {
  const char* name;
  std::function<std::vector<std::string>(const std::string& folder)> walk;
  std::function<std::string(const std::string& path)> act;  // its failure, or ""
};

class FolderSwappedForALinkAfterTheWalk : public ::testing::TestWithParam<FolderSwapCase> {};

TEST_P(FolderSwappedForALinkAfterTheWalk, NeverReachesWhereTheLinkLeads) {
  TempDir dir;
  for (const char* folder : {"outside", "outside\\deeper", "d", "d\\sub", "d\\sub\\deeper"}) {
    ASSERT_TRUE(std::filesystem::create_directory(PathOf(dir / folder)));
  }
  WriteFile(dir / "outside\\deeper\\secret.txt", "a text outside");
  WriteFile(dir / "outside\\deeper\\secret.txt.bak", "a backup outside");
  WriteFile(dir / "d\\sub\\deeper\\secret.txt", "a text");
  WriteFile(dir / "d\\sub\\deeper\\secret.txt.bak", "a backup");
  const auto outsideBefore = Contents(dir / "outside");

  const std::vector<std::string> found = GetParam().walk(dir / "d");
  ASSERT_EQ(found, std::vector<std::string>{dir / "d\\sub\\deeper\\secret.txt"});
  std::filesystem::rename(PathOf(dir / "d\\sub"), PathOf(dir / "d\\moved"));
  if (!MakeFolderLink(dir / "outside", dir / "d\\sub")) {
    GTEST_SKIP() << "this system lets this user make no link to a folder";
  }

  EXPECT_EQ(GetParam().act(found[0]), "Cannot open file \"" + found[0] + "\". " + ErrorReason(ELOOP));
  EXPECT_EQ(Contents(dir / "outside"), outsideBefore);
  EXPECT_EQ(ReadFile(dir / "d\\moved\\deeper\\secret.txt"), "a text");
  RemoveFolderLink(dir / "d\\sub");  // before the temporary folder goes
}

INSTANTIATE_TEST_SUITE_P(LinkSwap, FolderSwappedForALinkAfterTheWalk,
                         ::testing::Values(FolderSwapCase{"Run", FilesOfWalk, RunWalked},
                                           FolderSwapCase{"Restore", RestoreWalk,
                                                          [](const std::string& path) { return testing::Restore(path); }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quennow
