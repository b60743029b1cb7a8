/*
 * Builds a file's comparable identity from one stat call.
 */
#include <sys/stat.h>

#include "FileIdentity.h"

namespace quennow {

std::optional<std::string> FileIdentityOf(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a dangling one yields nothing.
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

}  // namespace quennow
