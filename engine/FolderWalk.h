#pragma once
// The files a folder holds, for runs that are given folders.

#include <string>
#include <vector>

namespace quennow {

// The files under `folder` and its subfolders, depth first, each folder's
// entries in byte order of their names. Symbolic links to folders are not
// followed (a link cycle cannot trap the walk, and a run never reaches
// outside what it was given); a link to a file is listed like a file,
// dangling links and special files are not. Names
// ending in ".bak" are left out: they are backups, and a run over them would
// back up its own backups. Folders that cannot be read are skipped.
std::vector<std::string> FilesUnder(const std::string& folder);

}  // namespace quennow
