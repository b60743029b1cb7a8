#pragma once
// Reading folders by the file system's bytes: every name comes back exactly as
// stored, whether or not it is UTF-8, so that no file is ever left out.

#include <string>
#include <vector>

#include "FolderWalk.h"

namespace quennow {

struct FolderEntry {
  std::string name;       // the entry's name, the file system's bytes
  bool isFolder = false;  // a folder, or a link to one: something to open
};

// Every entry of `folder` but "." and "..", hidden ones included: folders
// first, then everything else, each group in byte order of the names.
// Throws Failure ("Cannot open folder ...") when the folder cannot be read.
std::vector<FolderEntry> ListFolder(const std::string& folder);

}  // namespace quennow
