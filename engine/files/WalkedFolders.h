#pragma once
// The folders a walk was given, as the user named them. A file found by a
// walk is reached by a path that only the named folder may lead through a
// link; below it a link is never followed (FileSite), so that a folder
// swapped for a link after the walk cannot lead a run or a restore into
// another folder. The paths a walk hands out stay plain paths, exactly as
// shown to the user; this note is what tells their trusted part.

#include <cstddef>
#include <optional>
#include <string>

namespace quennow {

// Notes `folder` as one a walk was given. Safe from any thread.
void NoteWalkedFolder(const std::string& folder);

// The length of the longest noted folder that holds `path` (the folder's
// text as noted, the start of `path`), or nothing when none holds it. A
// path that names a noted folder itself is held by none.
std::optional<std::size_t> WalkedFolderEnd(const std::string& path);

}  // namespace quennow
