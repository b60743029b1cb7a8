#pragma once
// Reading folders by the file system's bytes: every name comes back exactly as
// stored, whether or not it is UTF-8, so that no file is ever left out.

#include <string>
#include <vector>

namespace quennow {

// The names in `folder` ("." for the empty text), "." and ".." left out, in
// byte order. Throws Failure ("Cannot open folder ...") when the folder
// cannot be read.
std::vector<std::string> NamesIn(const std::string& folder);

// The regular files inside `folder` and inside its subfolders, depth first
// and in byte order of the names at each level, leaving out "*.bak" backups
// (a run over them would back up its own backups). Links inside the folder
// are not followed: a link cycle cannot trap the walk, and a run never
// reaches outside what it was given. Throws Failure when a folder cannot be
// read, before anything is done with the files.
std::vector<std::string> FilesUnder(const std::string& folder);

// Whether `path` is a folder, or a link to one.
bool IsFolder(const std::string& path);

// The characters that end a folder's name in a path: "/", and on Windows
// "\\" as well.
#ifdef _WIN32
inline constexpr const char* kPathSeparators = "\\/";
#else
inline constexpr const char* kPathSeparators = "/";
#endif

// `folder` and `name` joined by one separator, the platform's own ("\\" on
// Windows), unless the folder ends in one already.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace quennow
