#include "FolderWalk.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "FolderEntries.h"
#include "TemporaryNames.h"

namespace quennow {
namespace {

bool EndsWithBak(std::string_view name) { return name.size() >= 4 && name.substr(name.size() - 4) == ".bak"; }

// The file a backup name keeps ("a.txt" for "a.txt.bak" and "a.txt.3.bak");
// empty for a name that keeps what a restore undid, which is never put back
// by a walk.
std::string FileOfBackup(std::string_view name) {
  name.remove_suffix(4);  // ".bak"
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot + 1 < name.size() &&
      name.find_first_not_of("0123456789", dot + 1) == std::string_view::npos) {
    name = name.substr(0, dot);
  }
  if (name.empty() || name.ends_with(".undone")) return {};
  return std::string(name);
}

void AddFilesOf(const std::string& folder, bool orphans, std::vector<std::string>& files) {
  const std::vector<std::string> names = NamesIn(folder);
  std::set<std::string> gone;  // files known only by their backups
  for (const std::string& name : names) {
    const std::string path = JoinPath(folder, name);
    switch (OwnKindOf(path)) {
      case EntryKind::Folder:
        AddFilesOf(path, orphans, files);
        break;
      case EntryKind::File:
        if (!EndsWithBak(name) && !IsTemporaryName(name)) files.push_back(path);
        if (orphans && EndsWithBak(name)) {
          const std::string file = FileOfBackup(name);
          if (!file.empty() && !std::binary_search(names.begin(), names.end(), file)) gone.insert(file);
        }
        break;
      case EntryKind::Other:  // links, devices, and names gone since the folder was read
        break;
    }
  }
  // In name order among the files of this folder's level.
  for (const std::string& file : gone) files.push_back(JoinPath(folder, file));
}

}  // namespace

std::vector<std::string> FilesUnder(const std::string& folder) {
  std::vector<std::string> files;
  AddFilesOf(folder, false, files);
  return files;
}

std::vector<std::string> RestoreTargetsUnder(const std::string& folder) {
  std::vector<std::string> files;
  AddFilesOf(folder, true, files);
  return files;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + '/' + name;
}

}  // namespace quennow
