#pragma once
// The last steps of a file's run: its new content takes the path, and what
// the path held is kept under a backup name (BackupNames.h). Nothing is ever
// replaced: the path's file is renamed to its backup name, and the new file
// takes the freed path. Between the two, for the time of one system call,
// the path has no file; Ctrl-C, SIGTERM and SIGHUP wait until it has, and a
// SIGKILL there leaves the original under its backup name, where a restore
// finds it.

#include <sys/stat.h>

#include "FileSite.h"
#include "StagedFile.h"
#include "SystemCalls.h"
#include "TextFile.h"

namespace quennow {

// The name under which what the path holds will be kept: "<path>.bak"
// when it is free, else, when it holds a backup (a regular file of the
// path's `owner`), the first free numbered name. Removes a reservation a
// killed run left at "<path>.bak". Throws Failure("Cannot create file
// "<full path>.bak". <reason>") naming what is in the way otherwise, so
// that a run can refuse the file before it writes anything.
std::string ChooseBackupName(const FileSite& site, uid_t owner, SystemCalls& sys);

// Gives the finished `staged` file the path, keeping what the path holds
// under the first free backup name: "<path>.bak" on the first run, then
// "<path>.1.bak", ... When the new file cannot take the path, the original
// is put back (and when even that fails, the message says where it is).
// Refuses the file (Failure, nothing changed) when the path's file is not
// the one read (`original`) or changed since it was read, so that lines
// another program appended are never lost, and when the backup name
// cannot be made. With `durable`, the folder is flushed once the names are
// in place.
// `original` is closed once it has been checked.
void CommitNewContent(const FileSite& site, OpenedTextFile& original, StagedFile& staged, bool durable,
                      SystemCalls& sys);

}  // namespace quennow
