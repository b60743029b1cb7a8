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
#include "WorkTreeIgnores.h"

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

bool IsVersionControlFolder(std::string_view name) {
  return name == ".git" || name == ".svn" || name == ".hg" || name == ".bzr" || name == "CVS";
}

// What a walk carries from folder to folder.
struct Walk {
  WalkFor purpose;
  const WalkOptions& options;
  std::vector<WalkEntry>& entries;
  SystemCalls& sys;

  void Take(std::string path) { entries.push_back({std::move(path), {}, PassedOver::No, {}}); }
  void Fail(std::string path, std::string failure) {
    entries.push_back({std::move(path), std::move(failure), PassedOver::No, {}});
  }
  void PassOver(std::string path, PassedOver reason, std::string ignoredBy = {}) {
    entries.push_back({std::move(path), {}, reason, std::move(ignoredBy)});
  }

  // The files of the folder open as `dir` (at `folder`) and of the folders
  // below it, each opened inside this one and never through a link. `scope`
  // holds the ignore rules where the folder lies in a work tree.
  // `top`: the folder a walk was given, whose work tree WalkFolder has
  // looked for already (from that folder up).
  void AddFilesOf(int dir, const std::string& folder, IgnoreScope* scope, bool top = false) {
    std::vector<std::string> names;
    try {
      names = NamesInOpenFolder(dir, folder, sys);
    } catch (const Failure&) {
      Fail(folder, UserMessageOf(std::current_exception()));
      return;
    }
    const auto has = [&](const char* name) { return std::binary_search(names.begin(), names.end(), name); };
    // A repository inside another keeps its own rules; the folder's own
    // ignore file holds for all below it.
    std::optional<IgnoreScope> nested;
    if (!options.ignored && has(".git") && !(top && scope != nullptr)) {
      scope = &nested.emplace(NestedWorkTreeScope(dir, folder, sys));
    }
    bool pushed = false;
    if (scope != nullptr && has(".gitignore")) {
      if (auto list = FolderIgnoreList(dir, scope->relative, JoinPath(folder, ".gitignore"), sys)) {
        scope->rules.Push(std::move(*list));
        pushed = true;
      }
    }
    AddNames(dir, folder, names, scope);
    if (pushed) scope->rules.Pop();
  }

  void AddNames(int dir, const std::string& folder, const std::vector<std::string>& names, IgnoreScope* scope) {
    std::set<std::string> gone;  // files known only by their backups
    std::string relative;        // below the work tree's top, as the ignore rules read it
    for (const std::string& name : names) {
      const std::string path = JoinPath(folder, name);
      // By name alone, before the system is asked anything of it.
      if (!options.ignored && IsVersionControlFolder(name)) {
        PassOver(path, PassedOver::VersionControl);
        continue;
      }
      if ((!options.hidden && name[0] == '.') || IsTemporaryName(name)) {
        PassOver(path, PassedOver::Hidden);
        continue;
      }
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
          Fail(folder, CannotOpenFolderText(folder, error));
          return;
        }
        Fail(path, CannotOpenText(path, error, sys));
        continue;
      }
      relative.clear();
      if (scope != nullptr && !scope->rules.Empty()) {
        relative.append(scope->relative).append(scope->relative.empty() ? "" : "/").append(name);
        if (const IgnoreList* by = scope->rules.IgnoredBy(relative, S_ISDIR(st.st_mode))) {
          PassOver(path, PassedOver::Ignored, by->Source());
          continue;
        }
      }
      if (S_ISDIR(st.st_mode)) {
        const FileDescriptor below(sys, sys.OpenFolderAt(dir, name.c_str()));
        if (below.Get() >= 0) {
          if (scope == nullptr) {
            AddFilesOf(below.Get(), path, nullptr);
          } else {
            const std::size_t kept = scope->relative.size();
            scope->relative = relative.empty() ? (kept == 0 ? name : scope->relative + "/" + name) : relative;
            AddFilesOf(below.Get(), path, scope);
            scope->relative.resize(kept);
          }
        } else if (errno == ELOOP) {
          // A link took the folder's place since it was looked at, and a
          // link is not followed.
          PassOver(path, PassedOver::Link);
        } else if (errno != ENOENT) {
          Fail(path, CannotOpenFolderText(path, errno));
        }
      } else if (S_ISREG(st.st_mode)) {
        if (!IsBackupName(name)) {
          Take(path);
        } else if (purpose == WalkFor::Run) {
          PassOver(path, PassedOver::Backup);
        }
        if (purpose == WalkFor::Restore) {
          const std::optional<std::string> file = FileOfBackupName(name);
          if (file && !std::binary_search(names.begin(), names.end(), *file)) gone.insert(*file);
        }
      } else {
        PassOver(path, S_ISLNK(st.st_mode) ? PassedOver::Link : PassedOver::NotRegular);
      }
    }
    // In name order, after the files of this folder's level.
    for (const std::string& file : gone) Take(JoinPath(folder, file));
  }
};

}  // namespace

std::vector<WalkEntry> WalkFolder(const std::string& folder, WalkFor purpose, const WalkOptions& options,
                                  SystemCalls& sys) {
  std::vector<WalkEntry> entries;
  Walk walk{purpose, options, entries, sys};
  NoteWalkedFolder(folder);
  const FileDescriptor opened(sys, sys.OpenFolder(folder.empty() ? "." : folder.c_str()));
  if (opened.Get() < 0) {
    walk.Fail(folder, CannotOpenFolderText(folder, errno));
    return entries;
  }
  std::optional<IgnoreScope> scope;
  if (!options.ignored) scope = WorkTreeScopeOf(folder, sys);
  walk.AddFilesOf(opened.Get(), folder, scope ? &*scope : nullptr, true);
  return entries;
}

FolderFiles FilesUnder(const std::string& folder) {
  FolderFiles found;
  for (WalkEntry& entry : WalkFolder(folder)) {
    if (!entry.failure.empty()) throw Failure(entry.failure);
    if (entry.passedOver != PassedOver::No) {
      found.passedOver.push_back(std::move(entry));
    } else {
      found.files.push_back(std::move(entry.path));
    }
  }
  return found;
}

std::string PassedOverKind(PassedOver reason) {
  switch (reason) {
    case PassedOver::No: break;
    case PassedOver::Hidden: return "hidden";
    case PassedOver::VersionControl: return "version-control folder";
    case PassedOver::Ignored: return "ignored";
    case PassedOver::Link: return "link";
    case PassedOver::NotRegular: return "not a regular file";
    case PassedOver::Backup: return "backup";
  }
  return {};
}

std::string PassedOverText(const WalkEntry& entry) {
  if (entry.passedOver == PassedOver::Ignored && !entry.ignoredBy.empty()) return "ignored by " + entry.ignoredBy;
  return PassedOverKind(entry.passedOver);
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
