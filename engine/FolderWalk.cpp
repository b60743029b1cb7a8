#include "FolderWalk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>

#include "Failure.h"
#include "FailureText.h"

namespace quennow {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

[[noreturn]] void ThrowCannotOpenFolder(const std::string& folder, int errorNumber) {
  throw Failure("Cannot open folder \"" + FullPath(folder, SystemCalls::Real()) + "\". " + ErrorReason(errorNumber));
}

bool EndsWithBak(std::string_view name) { return name.size() >= 4 && name.substr(name.size() - 4) == ".bak"; }

void AddFilesOf(const std::string& folder, std::vector<std::string>& files) {
  for (const std::string& name : NamesIn(folder)) {
    const std::string path = JoinPath(folder, name);
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) continue;  // gone since the folder was read
    if (S_ISDIR(st.st_mode)) {
      AddFilesOf(path, files);
    } else if (S_ISREG(st.st_mode) && !EndsWithBak(name)) {
      files.push_back(path);
    }
  }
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

std::vector<std::string> FilesUnder(const std::string& folder) {
  std::vector<std::string> files;
  AddFilesOf(folder, files);
  return files;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + '/' + name;
}

}  // namespace quennow
