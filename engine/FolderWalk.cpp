#include "FolderWalk.h"

#include <cerrno>
#include <exception>
#include <string_view>

#include "Failure.h"
#include "FailureText.h"
#include "FolderEntries.h"

namespace quennow {
namespace {

bool EndsWithBak(std::string_view name) { return name.size() >= 4 && name.substr(name.size() - 4) == ".bak"; }

void AddFilesOf(const std::string& folder, std::vector<WalkEntry>& entries) {
  std::vector<std::string> names;
  try {
    names = NamesIn(folder);
  } catch (const Failure&) {
    entries.push_back({folder, UserMessageOf(std::current_exception())});
    return;
  }
  for (const std::string& name : names) {
    const std::string path = JoinPath(folder, name);
    int error = 0;
    switch (OwnKindOf(path, error)) {
      case EntryKind::Folder:
        AddFilesOf(path, entries);
        break;
      case EntryKind::File:
        if (!EndsWithBak(name)) entries.push_back({path, {}});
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
}

}  // namespace

std::vector<WalkEntry> WalkFolder(const std::string& folder) {
  std::vector<WalkEntry> entries;
  AddFilesOf(folder, entries);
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
  return folder.back() == '/' ? folder + name : folder + '/' + name;
}

std::string CannotOpenFolderText(const std::string& folder, int errorNumber) {
  return "Cannot open folder \"" + FullPath(folder, SystemCalls::Real()) + "\". " + ErrorReason(errorNumber);
}

}  // namespace quennow
