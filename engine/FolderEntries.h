#pragma once
// The two questions the folder walk asks the system, answered per platform
// (FolderEntriesPosix.cpp, FolderEntriesWin32.cpp).

#include <string>

namespace quennow {

enum class EntryKind { Folder, File, Other };

// What the name itself is, a link not followed: a link is Other.
EntryKind OwnKindOf(const std::string& path);

}  // namespace quennow
