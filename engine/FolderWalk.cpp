#include "FolderWalk.h"

#include <algorithm>
#include <filesystem>

namespace quennow {
namespace {

void Walk(const std::filesystem::path& folder, std::vector<std::string>& files) {
  std::error_code error;
  std::vector<std::filesystem::directory_entry> entries;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(*it);
  }
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename().native() < b.path().filename().native(); });
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    const std::filesystem::file_status own = entry.symlink_status(error);
    if (error) continue;
    if (std::filesystem::is_directory(own)) {
      Walk(entry.path(), files);
      continue;
    }
    if (name.ends_with(".bak")) continue;
    // A link counts when it leads to a file; links to folders and dangling
    // links are no files.
    const bool file = std::filesystem::is_symlink(own) ? std::filesystem::is_regular_file(entry.status(error))
                                                       : std::filesystem::is_regular_file(own);
    if (file && !error) files.push_back(entry.path().string());
    error.clear();
  }
}

}  // namespace

std::vector<std::string> FilesUnder(const std::string& folder) {
  std::vector<std::string> files;
  Walk(folder, files);
  return files;
}

}  // namespace quennow
