#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>

#include "Failure.h"
#include "FolderEntries.h"
#include "FolderWalk.h"

namespace quennow {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

[[noreturn]] void ThrowCannotOpenFolder(const std::string& folder, int errorNumber) {
  throw Failure(CannotOpenFolderText(folder, errorNumber));
}

}  // namespace

std::vector<std::string> NamesIn(const std::string& folder) {
  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.empty() ? "." : folder.c_str()));
  if (!dir) ThrowCannotOpenFolder(folder, errno);
  std::vector<std::string> names;
  while (true) {
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) ThrowCannotOpenFolder(folder, errno);
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

EntryKind OwnKindOf(const std::string& path, int& error) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return EntryKind::Other;  // gone since the folder was read
    error = errno;
    return EntryKind::Unknown;
  }
  if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
  return S_ISREG(st.st_mode) ? EntryKind::File : EntryKind::Other;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace quennow
