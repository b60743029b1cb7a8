#include "FolderWalk.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <optional>
#include <set>
#include <string_view>

#include "BackupNames.h"
#include "Failure.h"
#include "FailureText.h"
#include "FolderEntries.h"
#include "TemporaryNames.h"

namespace quennow {
namespace {

void AddFilesOf(const std::string& folder, WalkFor purpose, std::vector<WalkEntry>& entries) {
  std::vector<std::string> names;
  try {
    names = NamesIn(folder);
  } catch (const Failure&) {
    entries.push_back({folder, UserMessageOf(std::current_exception())});
    return;
  }
  std::set<std::string> gone;  // files known only by their backups
  for (const std::string& name : names) {
    const std::string path = JoinPath(folder, name);
    int error = 0;
    switch (OwnKindOf(path, error)) {
      case EntryKind::Folder:
        AddFilesOf(path, purpose, entries);
        break;
      case EntryKind::File:
        if (!IsBackupName(name) && !IsTemporaryName(name)) entries.push_back({path, {}});
        if (purpose == WalkFor::Restore) {
          const std::optional<std::string> file = FileOfBackupName(name);
          if (file && !std::binary_search(names.begin(), names.end(), *file)) gone.insert(*file);
        }
        break;
      case EntryKind::Other:  // links, devices, and names gone since the folder was read
        break;
      case EntryKind::Unknown:
        // Without search permission every name of the folder fails alike:
        // the folder is named once, as one that cannot be read is.
        if (error == EACCES) {
          entries.push_back({folder, CannotOpenFolderText(folder, error)});
          return;
        }
        entries.push_back({path, CannotOpenText(path, error, SystemCalls::Real())});
        break;
    }
  }
  // In name order, after the files of this folder's level.
  for (const std::string& file : gone) entries.push_back({JoinPath(folder, file), {}});
}

}  // namespace

std::vector<WalkEntry> WalkFolder(const std::string& folder, WalkFor purpose) {
  std::vector<WalkEntry> entries;
  AddFilesOf(folder, purpose, entries);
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
