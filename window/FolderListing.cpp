#include "FolderListing.h"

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

// The names in `folder`, "." and ".." left out, in byte order.
std::vector<std::string> Names(const std::string& folder) {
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

bool EndsWithBak(std::string_view name) { return name.size() >= 4 && name.substr(name.size() - 4) == ".bak"; }

void AddFilesOf(const std::string& folder, std::vector<std::string>& files) {
  for (const std::string& name : Names(folder)) {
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

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + '/' + name;
}

std::vector<FolderEntry> ListFolder(const std::string& folder) {
  std::vector<FolderEntry> folders;
  std::vector<FolderEntry> others;
  for (std::string& name : Names(folder)) {
    const bool isFolder = IsFolder(JoinPath(folder, name));
    (isFolder ? folders : others).push_back({std::move(name), isFolder});
  }
  folders.insert(folders.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
  return folders;
}

std::vector<std::string> FilesOfDrop(const std::vector<std::string>& dropped) {
  std::vector<std::string> files;
  for (const std::string& path : dropped) {
    if (IsFolder(path)) {
      AddFilesOf(path, files);
    } else {
      files.push_back(path);
    }
  }
  return files;
}

}  // namespace quennow
