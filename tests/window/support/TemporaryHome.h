#pragma once
// A home folder of the test process's own: HOME and the XDG folders point
// into a fresh temporary folder for as long as the object lives, so that the
// tests never write into the real user's home and can see what was written.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace quennow::testing {

class TemporaryHome {
 public:
  TemporaryHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quennow-home-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    setenv("HOME", root_.c_str(), 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
      unsetenv(name);  // everything falls under HOME
    }
  }
  ~TemporaryHome() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TemporaryHome(const TemporaryHome&) = delete;
  TemporaryHome& operator=(const TemporaryHome&) = delete;

  // Everything below the home folder that is not a folder.
  static std::vector<std::string> FilesWritten() {
    std::vector<std::string> files;
    const char* home = std::getenv("HOME");
    if (home == nullptr) return {"<HOME unset>"};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
      if (!entry.is_directory()) files.push_back(entry.path().string());
    }
    return files;
  }

 private:
  std::filesystem::path root_;
};

}  // namespace quennow::testing
