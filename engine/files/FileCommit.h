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

// Checks what stands at "<path>.bak" before anything is written: nothing,
// or a backup (a regular file of the path's `owner`). Removes a reservation
// a killed run left there. Throws Failure("Cannot create file "<full
// path>.bak". <reason>") naming what is in the way otherwise, so that a run
// can refuse the file before it writes anything. Returns whether
// "<path>.bak" is free. Lists nothing.
bool CheckBackupName(const FileSite& site, uid_t owner, SystemCalls& sys);

// Flushes the folder's names to the disk; throws Failure("Stream write
// error "<path>". <reason>").
void FlushFolder(const FileSite& site, SystemCalls& sys);

// Gives the finished `staged` file the path, keeping what the path holds
// under its backup name: "<path>.bak" when it is free, else "<path>.bak.<N>"
// with N above every number in the folder (only then is the folder listed;
// a number another run takes meanwhile passes to the next). The original
// is marked as a backup a run made (RunMarks.h) before it takes that name.
// When the new file cannot take the path, the original is put back (and
// when even that fails, the message says where it is).
// Refuses the file (Failure, nothing changed) when the path's file is not
// the one read (`original`) or changed since it was read, so that lines
// another program appended are never lost, and when the backup name
// cannot be made. With `durable`, the folder is flushed once the names are
// in place.
// `original` is closed once it has been checked. `backupNameFree`: a check
// of the backup name (CheckBackupName) found it free since the file was
// read, so the first rename tries it without asking again; a name taken
// meanwhile fails that rename (it never replaces) and is then checked as
// before.
void CommitNewContent(const FileSite& site, OpenedTextFile& original, StagedFile& staged, bool durable,
                      SystemCalls& sys, bool backupNameFree = false);

}  // namespace quennow
