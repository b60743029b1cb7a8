#pragma once
// The shared temporary folder as the window tests use it: paths as byte
// strings, and a file written or read in one call.

#include <string>

#include "TempDir.h"

namespace quennow::testing {

class TempFolder : public TempDir {
 public:
  std::string Path() const { return TempDir::Path().string(); }

  // Writes `bytes` as the whole file `name`; returns its full path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string full = *this / name;
    WriteFile(full, bytes);
    return full;
  }
};

// The whole content of a file; "<missing>" when it cannot be opened.
inline std::string Content(const std::string& path) { return ReadFile(path).value_or("<missing>"); }

}  // namespace quennow::testing
