#include <dirent.h>
#include <fcntl.h>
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

std::vector<std::string> SortedNames(DIR* dir, const std::string& folder) {
  std::vector<std::string> names;
  while (true) {
    errno = 0;
    const dirent* entry = readdir(dir);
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

}  // namespace

std::vector<std::string> NamesIn(const std::string& folder) {
  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.empty() ? "." : folder.c_str()));
  if (!dir) ThrowCannotOpenFolder(folder, errno);
  return SortedNames(dir.get(), folder);
}

std::vector<std::string> NamesInOpenFolder(int dir, const std::string& folder, SystemCalls& sys) {
  // A listing of its own: the folder is held open for names only (O_PATH).
  const int listing = sys.Openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (listing < 0) ThrowCannotOpenFolder(folder, errno);
  std::unique_ptr<DIR, DirCloser> entries(fdopendir(listing));
  if (!entries) {
    const int error = errno;
    (void)sys.Close(listing);
    ThrowCannotOpenFolder(folder, error);
  }
  return SortedNames(entries.get(), folder);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace quennow
