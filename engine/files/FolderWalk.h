#pragma once
// Reading folders by the file system's bytes: every name comes back exactly as
// stored, whether or not it is UTF-8, so that no file is ever left out.

#include <string>
#include <vector>

#include "SystemCalls.h"

namespace quennow {

// The names in `folder` ("." for the empty text), "." and ".." left out, in
// byte order. Throws Failure ("Cannot open folder ...") when the folder
// cannot be read.
std::vector<std::string> NamesIn(const std::string& folder);

// One thing a folder walk met: a file to take, or a part of the folder that
// could not be walked, with the message that says why.
struct WalkEntry {
  std::string path;
  std::string failure;  // empty for a file
};

// What a walk is for: a run takes the files; a restore also takes the files
// that are gone but whose backups are there ("<name>.bak",
// "<name>.bak.<number>"; not what a restore kept), after the files of
// their folder.
enum class WalkFor { Run, Restore };

// The regular files inside `folder` and inside its subfolders, depth first
// and in byte order of the names at each level, leaving out backups (every
// name of BackupNames.h's forms, "*.bak" among them: a run over them would
// back up its own backups) and the hidden files of runs at work
// (TemporaryNames.h). `folder` is opened as named, links and all; every
// folder below it is opened inside the one above and never through a link
// (SystemCalls::OpenFolderAt), so a link cycle cannot trap the walk, and
// neither the walk nor a later run or restore of the files it found
// (WalkedFolders.h) reaches outside what it was given. What cannot be walked comes as a
// failure in its place and the walk goes on past it: a folder that cannot be
// read, or that may be listed but not searched (named once, for all its
// names), and a name whose path is over the system's limit. Nothing inside
// is ever passed over without a word.
std::vector<WalkEntry> WalkFolder(const std::string& folder, WalkFor purpose = WalkFor::Run,
                                  SystemCalls& sys = SystemCalls::Real());

// The files of WalkFolder(folder). Throws the walk's first failure as a
// Failure, before anything is done with the files.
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

// "Cannot open folder "<full path>". <reason>", for an errno value.
std::string CannotOpenFolderText(const std::string& folder, int errorNumber);

}  // namespace quennow
