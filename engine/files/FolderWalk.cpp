#include "FolderWalk.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <exception>
#include <optional>
#include <set>
#include <string_view>

#include "BackupNames.h"
#include "Failure.h"
#include "FailureText.h"
#include "FileDescriptor.h"
#include "FolderEntries.h"
#include "TemporaryNames.h"
#include "WalkedFolders.h"

namespace quennow {
namespace {

// Whether the system takes `path` whole: the walk looks at names inside
// open folders, but the run opens each file by its path.
bool PathTooLong(const std::string& path) {
#ifdef _WIN32
  (void)path;
  return false;  // the Windows calls say so themselves
#else
  return path.size() >= PATH_MAX;
#endif
}

// The files of the folder open as `dir` (at `folder`) and of the folders
// below it, each opened inside this one and never through a link.
void AddFilesOf(int dir, const std::string& folder, WalkFor purpose, std::vector<WalkEntry>& entries,
                SystemCalls& sys) {
  std::vector<std::string> names;
  try {
    names = NamesInOpenFolder(dir, folder, sys);
  } catch (const Failure&) {
    entries.push_back({folder, UserMessageOf(std::current_exception())});
    return;
  }
  std::set<std::string> gone;  // files known only by their backups
  for (const std::string& name : names) {
    const std::string path = JoinPath(folder, name);
    struct stat st {};
    int error = PathTooLong(path) ? ENAMETOOLONG : 0;
    if (error == 0 && sys.Fstatat(dir, name.c_str(), &st) != 0) {
      if (errno == ENOENT) continue;  // gone since the folder was read
      error = errno;
    }
    if (error != 0) {
      // Without search permission every name of the folder fails alike:
      // the folder is named once, as one that cannot be read is.
      if (error == EACCES) {
        entries.push_back({folder, CannotOpenFolderText(folder, error)});
        return;
      }
      entries.push_back({path, CannotOpenText(path, error, sys)});
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      const FileDescriptor below(sys, sys.OpenFolderAt(dir, name.c_str()));
      if (below.Get() >= 0) {
        AddFilesOf(below.Get(), path, purpose, entries, sys);
      } else if (errno != ELOOP && errno != ENOENT) {
        // ELOOP: a link took the folder's place since it was looked at,
        // and a link is not followed.
        entries.push_back({path, CannotOpenFolderText(path, errno)});
      }
    } else if (S_ISREG(st.st_mode)) {
      if (!IsBackupName(name) && !IsTemporaryName(name)) entries.push_back({path, {}});
      if (purpose == WalkFor::Restore) {
        const std::optional<std::string> file = FileOfBackupName(name);
        if (file && !std::binary_search(names.begin(), names.end(), *file)) gone.insert(*file);
      }
    }
    // Anything else (links, devices) is passed over.
  }
  // In name order, after the files of this folder's level.
  for (const std::string& file : gone) entries.push_back({JoinPath(folder, file), {}});
}

}  // namespace

std::vector<WalkEntry> WalkFolder(const std::string& folder, WalkFor purpose, SystemCalls& sys) {
  std::vector<WalkEntry> entries;
  NoteWalkedFolder(folder);
  const FileDescriptor opened(sys, sys.OpenFolder(folder.empty() ? "." : folder.c_str()));
  if (opened.Get() < 0) {
    entries.push_back({folder, CannotOpenFolderText(folder, errno)});
    return entries;
  }
  AddFilesOf(opened.Get(), folder, purpose, entries, sys);
  return entries;
}

std::vector<std::string> FilesUnder(const std::string& folder) {
  std::vector<std::string> files;
  for (WalkEntry& entry : WalkFolder(folder)) {
    if (!entry.failure.empty()) throw Failure(entry.failure);
    files.push_back(std::move(entry.path));
  }
  return files;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const std::string_view separators = kPathSeparators;
  return separators.find(folder.back()) != std::string_view::npos ? folder + name : folder + separators[0] + name;
}

std::string CannotOpenFolderText(const std::string& folder, int errorNumber) {
  return "Cannot open folder \"" + FullPath(folder, SystemCalls::Real()) + "\". " + ErrorReason(errorNumber);
}

}  // namespace quennow
