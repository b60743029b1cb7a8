// Folders on Windows, by their UTF-16 names (as WTF-8 in the engine), so that
// no name is lost to the ANSI code page.

#include <windows.h>

#include <algorithm>
#include <memory>

#include "Failure.h"
#include "FolderEntries.h"
#include "FolderWalk.h"
#include "SystemErrorWin32.h"
#include "Wtf8.h"

namespace quennow {
namespace {

struct FindCloser {
  void operator()(HANDLE h) const { ::FindClose(h); }
};

std::wstring Wide(const std::string& path) {
  const auto units = Utf16FromUtf8(path, LoneSurrogates::Allowed);
  return units ? std::wstring(units->begin(), units->end()) : std::wstring();
}

[[noreturn]] void ThrowCannotOpenFolder(const std::string& folder, DWORD code) {
  throw Failure(CannotOpenFolderText(folder, ErrorNumberFromWin32(code)));
}

}  // namespace

std::vector<std::string> NamesIn(const std::string& folder) {
  const std::wstring pattern = Wide(JoinPath(folder.empty() ? "." : folder, "*"));
  WIN32_FIND_DATAW data;
  const HANDLE first = ::FindFirstFileW(pattern.c_str(), &data);
  if (first == INVALID_HANDLE_VALUE) ThrowCannotOpenFolder(folder, ::GetLastError());
  std::unique_ptr<void, FindCloser> find(first);
  std::vector<std::string> names;
  do {
    const std::u16string_view name(reinterpret_cast<const char16_t*>(data.cFileName));
    if (name != u"." && name != u"..") names.push_back(Wtf8FromUtf16(name));
  } while (::FindNextFileW(first, &data));
  if (::GetLastError() != ERROR_NO_MORE_FILES) ThrowCannotOpenFolder(folder, ::GetLastError());
  std::sort(names.begin(), names.end());
  return names;
}

// The folder's handle serves to hold it in place (SystemCalls::OpenFolderAt
// opens it without sharing its deletion, so nothing can be renamed into
// its place meanwhile); the listing goes by its path.
std::vector<std::string> NamesInOpenFolder(int, const std::string& folder, SystemCalls&) { return NamesIn(folder); }

bool IsFolder(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace quennow
