/*
 * Collects the files below a folder by recursion, building each path from the folder as given, so
 * a relative folder yields relative paths.
 */
#include "FolderWalk.h"

#include <string_view>

#include "FolderEntries.h"

namespace quennow {
namespace {

// The size test comes first because size() - 4 would wrap for shorter names.
bool EndsWithBak(std::string_view name) { return name.size() >= 4 && name.substr(name.size() - 4) == ".bak"; }

void AddFilesOf(const std::string& folder, std::vector<std::string>& files) {
  for (const std::string& name : NamesIn(folder)) {
    const std::string path = JoinPath(folder, name);
    switch (OwnKindOf(path)) {
      // A folder named "old.bak" is still entered; links are Other, so none can lead the recursion
      // in a circle.
      case EntryKind::Folder:
        AddFilesOf(path, files);
        break;
      case EntryKind::File:
        if (!EndsWithBak(name)) files.push_back(path);
        break;
      case EntryKind::Other:  // links, devices, and names gone since the folder was read
        break;
    }
  }
}

}  // namespace

std::vector<std::string> FilesUnder(const std::string& folder) {
  std::vector<std::string> files;
  AddFilesOf(folder, files);
  return files;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  // back() below needs a non-empty string.
  if (folder.empty()) return name;
  const std::string_view separators = kPathSeparators;
  return separators.find(folder.back()) != std::string_view::npos ? folder + name : folder + separators[0] + name;
}

}  // namespace quennow
