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

// Why a walk leaves a part of a folder out.
enum class PassedOver : unsigned char {
  No,
  Hidden,          // a name starting with "."
  VersionControl,  // ".git", ".svn", ".hg", ".bzr", "CVS": a tool's own records
  Ignored,         // what git's ignore files leave out, in a work tree
  Link,            // never followed below the folder named
  NotRegular,      // a FIFO, socket or device
  Backup,          // a name of backup form: a run over it would back up its backups
};

// One thing a folder walk met: a file to take, a part of the folder that
// could not be walked (with the message that says why), or one it passes
// over (with the reason).
struct WalkEntry {
  std::string path;
  std::string failure;  // empty for a file
  PassedOver passedOver = PassedOver::No;
  std::string ignoredBy;  // for Ignored: the ignore file that says so
};

// What a user is told of a part passed over: "hidden", "version-control
// folder", "ignored by <file>", "link", "not a regular file", "backup".
std::string PassedOverText(const WalkEntry& entry);
// The same without the ignore file's name, for counting by reason.
std::string PassedOverKind(PassedOver reason);

// What a walk takes beyond its defaults.
struct WalkOptions {
  bool hidden = false;   // hidden files and folders
  bool ignored = false;  // what the ignore files leave out, and version-control folders
};

// What a walk is for: a run takes the files; a restore also takes the files
// that are gone but whose backups are there ("<name>.bak",
// "<name>.bak.<number>"; not what a restore kept), after the files of
// their folder.
enum class WalkFor { Run, Restore };

// The regular files inside `folder` and inside its subfolders, depth first
// and in byte order of the names at each level, leaving out backups (every
// name of BackupNames.h's forms, "*.bak" among them: a run over them would
// back up its own backups), the hidden files of runs at work
// (TemporaryNames.h), and unless `options` take them hidden files and
// folders, version-control folders and, where `folder` lies in a git work
// tree, what git's ignore files leave out (WorkTreeIgnores.h). Each part
// left out comes as an entry with its reason (a folder once, for all it
// holds), except backups in a restore's walk, which it reads anyway. `folder` is opened as named, links and all; every
// folder below it is opened inside the one above and never through a link
// (SystemCalls::OpenFolderAt), so a link cycle cannot trap the walk, and
// neither the walk nor a later run or restore of the files it found
// (WalkedFolders.h) reaches outside what it was given. What cannot be walked comes as a
// failure in its place and the walk goes on past it: a folder that cannot be
// read, or that may be listed but not searched (named once, for all its
// names), and a name whose path is over the system's limit. Nothing inside
// is ever passed over without a word.
std::vector<WalkEntry> WalkFolder(const std::string& folder, WalkFor purpose = WalkFor::Run,
                                  const WalkOptions& options = {}, SystemCalls& sys = SystemCalls::Real());

// The files of WalkFolder(folder) and the parts it passed over. Throws the
// walk's first failure as a Failure, before anything is done with the files.
struct FolderFiles {
  std::vector<std::string> files;
  std::vector<WalkEntry> passedOver;
};
FolderFiles FilesUnder(const std::string& folder);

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
