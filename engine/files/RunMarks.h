#pragma once
// Telling what a run made from a user's own file of the same name.
//
// A run marks the original as it becomes a backup, and a hidden new file as
// it is created (SystemCalls::SetRunMark). Only a marked file is taken as a
// run's where the mark could have been set; elsewhere the rules of name,
// owner and lock stand alone: on a file system (or platform) that keeps no
// extended attributes, and for a file its owner may not write (setting the
// mark needs that permission, so a run on a read-only file leaves none).

#include <sys/stat.h>

#include <string>

#include "SystemCalls.h"

namespace quennow {

enum class RunMade { Backup, HiddenFile };

// Marks the open file as what a run made; true when the mark was set.
bool MarkAsMadeByRun(int fd, RunMade what, SystemCalls& sys);

// Takes the mark off again (a file that did not become what it was marked
// as), leaving errno as it was.
void UnmarkMadeByRun(int fd, SystemCalls& sys);

// Whether the open file `fd` (whose status is `st`) may be taken as `what`
// a run made: it has that mark, or it could not have had one.
bool MayBeMadeByRun(int fd, const struct stat& st, RunMade what, SystemCalls& sys);

// The same for the name `name` of the folder, which is opened for it
// without following a link; false when it cannot be opened.
bool MayBeMadeByRun(int dir, const std::string& name, RunMade what, SystemCalls& sys);

}  // namespace quennow
