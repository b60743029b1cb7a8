#pragma once
// The two questions the folder walk asks the system, answered per platform
// (FolderEntriesPosix.cpp, FolderEntriesWin32.cpp).

#include <string>

namespace quennow {

// Unknown: the system cannot say what the name is; the walk must not pass
// it over in silence.
enum class EntryKind { Folder, File, Other, Unknown };

// What the name itself is, a link not followed: a link is Other, and so is a
// name gone since its folder was read. For Unknown, `error` is set to the
// errno value that says why (EACCES: the folder may be listed but not
// searched; ENAMETOOLONG: the path is over the system's limit).
EntryKind OwnKindOf(const std::string& path, int& error);

}  // namespace quennow
