#include "FileSite.h"

#include <cerrno>

#include "Failure.h"
#include "FailureText.h"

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
  const std::string folder = FolderPart(path, LeafStart(path));
  folder_.Reset(sys.OpenFolder(folder.c_str()));
  if (folder_.Get() < 0) throw Failure(CannotOpenText(path, errno, sys));
}

}  // namespace quennow
