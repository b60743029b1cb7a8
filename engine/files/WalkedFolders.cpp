/*
 * Keeps one process-wide, mutex-guarded set of folder names and finds the longest one that leads a
 * path, comparing text alone without asking the file system.
 */
#include "WalkedFolders.h"

#include <mutex>
#include <set>
#include <string_view>

#include "FolderWalk.h"

namespace quennow {
namespace {

bool IsSeparator(char c) { return std::string_view(kPathSeparators).find(c) != std::string_view::npos; }

struct Noted {
  std::mutex mutex;
  std::set<std::string> folders;
};

Noted& NotedFolders() {
  static Noted noted;
  return noted;
}

}  // namespace

void NoteWalkedFolder(const std::string& folder) {
  // WalkedFolderEnd calls back() on each noted folder, which an empty string does not allow.
  if (folder.empty()) return;
  Noted& noted = NotedFolders();
  const std::lock_guard lock(noted.mutex);
  noted.folders.insert(folder);
}

std::optional<std::size_t> WalkedFolderEnd(const std::string& path) {
  Noted& noted = NotedFolders();
  const std::lock_guard lock(noted.mutex);
  std::optional<std::size_t> end;
  for (const std::string& folder : noted.folders) {
    if (path.size() <= folder.size() || !path.starts_with(folder)) continue;
    // "d" holds "d/x", not "dx"; "d/" (or "/") holds "d/x" by its own separator.
    if (!IsSeparator(folder.back()) && !IsSeparator(path[folder.size()])) continue;
    // With "a" and "a/b" noted, "a/b/c" gives 3, not 1.
    if (!end || folder.size() > *end) end = folder.size();
  }
  return end;
}

}  // namespace quennow
