#include "FileSite.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>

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

}  // namespace

std::string FileSite::FolderPartOf(const std::string& path) { return path.substr(0, LeafStart(path)); }

FileSite::FileSite(const std::string& path, SystemCalls& sys)
    : path_(path), leaf_(path.substr(LeafStart(path))), folder_(sys, -1) {
  const std::optional<std::size_t> walked = WalkedFolderEnd(path);
  if (walked && *walked <= LeafStart(path)) {
    OpenBelow(*walked, sys);
    return;
  }
  const std::string folder = FolderPart(path, LeafStart(path));
  folder_.Reset(sys.OpenFolder(folder.c_str()));
  if (folder_.Get() < 0) throw Failure(CannotOpenText(path, errno, sys));
}

FileSite::FileSite(const std::string& path, std::size_t trustedEnd, SystemCalls& sys)
    : path_(path), leaf_(path.substr(LeafStart(path))), folder_(sys, -1) {
  OpenBelow(trustedEnd, sys);
}

void FileSite::OpenBelow(std::size_t trustedEnd, SystemCalls& sys) {
  const std::size_t leafStart = LeafStart(path_);
  const std::string trusted = path_.substr(0, trustedEnd);
  folder_.Reset(sys.OpenFolder(trusted.empty() ? "." : trusted.c_str()));
  if (folder_.Get() < 0) throw Failure(CannotOpenText(path_, errno, sys));
  // Level by level, each folder opened inside the one above it.
  const std::string_view separators = kPathSeparators;
  std::size_t at = trustedEnd;
  while (at < leafStart) {
    const std::size_t next = std::min(path_.find_first_of(separators, at), leafStart);
    if (next > at) {
      const std::string name = path_.substr(at, next - at);
      const int below = sys.OpenFolderAt(folder_.Get(), name.c_str());
      if (below < 0) throw Failure(CannotOpenText(path_, errno, sys));
      folder_.Reset(below);
    }
    at = next + 1;
  }
}

}  // namespace quennow
