#pragma once
// How the folder walk lists a folder it holds open, per platform
// (FolderEntriesPosix.cpp, FolderEntriesWin32.cpp).

#include <string>
#include <vector>

#include "SystemCalls.h"

namespace quennow {

// The names in the folder open as `dir` (SystemCalls::OpenFolder or
// OpenFolderAt), whose path is `folder`, "." and ".." left out, in byte
// order. Throws Failure ("Cannot open folder <folder>...") when it cannot
// be listed.
std::vector<std::string> NamesInOpenFolder(int dir, const std::string& folder, SystemCalls& sys);

}  // namespace quennow
