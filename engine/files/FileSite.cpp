#include "FileSite.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>
#include <string_view>
#include <vector>

#include "Failure.h"
#include "FailureText.h"
#include "FolderWalk.h"
#include "WalkedFolders.h"

namespace quennow {
namespace {

// Where the last name of a path begins; a path ending in a separator names
// no file in a folder and is taken whole (the system then says what it is).
std::size_t LeafStart(const std::string& path) {
#ifdef _WIN32
  const std::size_t slash = path.find_last_of("/\\:");
#else
  const std::size_t slash = path.rfind('/');
#endif
  if (slash == std::string::npos || slash + 1 == path.size()) return 0;
  return slash + 1;
}

std::string FolderPart(const std::string& path, std::size_t leafStart) {
  if (leafStart == 0) return ".";
#ifdef _WIN32
  // "C:a.txt" is a.txt in drive C's current folder; "C:\a.txt" in its root.
  if (path[leafStart - 1] == ':') return path.substr(0, leafStart) + ".";
#endif
  if (leafStart == 1) return path.substr(0, 1);  // the root
  return path.substr(0, leafStart - 1);
}

// The names of the folders in `part`, without the separators around them.
std::vector<std::string_view> NamesOf(std::string_view part) {
  const std::string_view separators = kPathSeparators;
  std::vector<std::string_view> names;
  for (std::size_t at = 0; at < part.size();) {
    const std::size_t end = std::min(part.find_first_of(separators, at), part.size());
    if (end > at) names.push_back(part.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

// Whether the folders of `part` are named plainly: no "." or "..", which
// would lead beside or above a folder rather than into it.
bool PlainNames(const std::string& part) {
  for (const std::string_view name : NamesOf(part)) {
    if (name == "." || name == "..") return false;
  }
  return true;
}

}  // namespace

std::string FileSite::FolderPartOf(const std::string& path) { return path.substr(0, LeafStart(path)); }

FileSite::FileSite(const std::string& path, SystemCalls& sys, KeptFolder* kept)
    : path_(path), leaf_(path.substr(LeafStart(path))) {
  const std::optional<std::size_t> walked = WalkedFolderEnd(path);
  const bool below =
      walked && *walked <= LeafStart(path) && PlainNames(path.substr(*walked, LeafStart(path) - *walked));
  if (!kFolderKeptFromFileToFile) kept = nullptr;
  // The same text before the leaf, trusted as far: the same folder, opened
  // the same way.
  std::string key;
  if (kept != nullptr) {
    key = (below ? std::to_string(*walked) : std::string("-")) + ":" + path.substr(0, LeafStart(path));
    if (kept->folder_ && kept->key_ == key) {
      folder_ = kept->folder_;
      return;
    }
  }
  folder_ = std::make_shared<FileDescriptor>(sys, -1);
  if (below) {
    OpenBelow(*walked, sys);
  } else {
    const std::string folder = FolderPart(path, LeafStart(path));
    folder_->Reset(sys.OpenFolder(folder.c_str()));
    if (folder_->Get() < 0) throw Failure(CannotOpenText(path, errno, sys));
  }
  if (kept != nullptr) {
    kept->key_ = std::move(key);
    kept->folder_ = folder_;
  }
}

FileSite::FileSite(const std::string& path, std::size_t trustedEnd, SystemCalls& sys)
    : path_(path), leaf_(path.substr(LeafStart(path))), folder_(std::make_shared<FileDescriptor>(sys, -1)) {
  OpenBelow(trustedEnd, sys);
}

void FileSite::OpenBelow(std::size_t trustedEnd, SystemCalls& sys) {
  const std::string trusted = path_.substr(0, trustedEnd);
  folder_->Reset(sys.OpenFolder(trusted.empty() ? "." : trusted.c_str()));
  if (folder_->Get() < 0) throw Failure(CannotOpenText(path_, errno, sys));
  // The folders between, without the separators around them.
  const std::string between = path_.substr(trustedEnd, LeafStart(path_) - trustedEnd);
  const std::size_t first = between.find_first_not_of(kPathSeparators);
  if (first == std::string::npos) return;
  const std::string below = between.substr(first, between.find_last_not_of(kPathSeparators) + 1 - first);
  const int opened = sys.OpenFolderAt(folder_->Get(), below.c_str());
  if (opened >= 0) {
    folder_->Reset(opened);
    return;
  }
  if (errno != ENOSYS) throw Failure(CannotOpenText(path_, errno, sys));
  // Where the system cannot take them at once: each inside the one above.
  for (const std::string_view name : NamesOf(below)) {
    const int next = sys.OpenFolderAt(folder_->Get(), std::string(name).c_str());
    if (next < 0) throw Failure(CannotOpenText(path_, errno, sys));
    folder_->Reset(next);
  }
}

}  // namespace quennow
