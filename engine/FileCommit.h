#pragma once
// The last steps of a file's run: its new content takes the path, and what
// the path held is kept under a backup name (BackupNames.h). At no moment is
// the path without a file where the file system has hard links, and at no
// moment is anything replaced but the path itself.

#include <sys/stat.h>

#include "FileSite.h"
#include "StagedFile.h"
#include "SystemCalls.h"
#include "TextFile.h"

namespace quennow {

// What the run found at the path before it wrote anything: the name's own
// file (or link) and its owner, which a backup must share.
struct BackupPlan {
  struct stat own {};
};

// Checks, before anything is written, that "<path>.bak" is free or holds a
// backup (a regular file of the path's owner); removes a reservation a
// killed run left there. Throws Failure("Cannot create file "<full
// path>.bak". <reason>") naming what is in the way.
BackupPlan PlanBackup(const FileSite& site, SystemCalls& sys);

// Gives the finished `staged` file the path, keeping what the path holds
// under the first free backup name: "<path>.bak" on the first run, then
// "<path>.1.bak", ... The path's file is first given the backup name as a
// second name (a hard link), then the new file replaces the path in one
// rename. Where the file system has no hard links, the path's file is
// renamed instead, and put back when the new file cannot follow it.
// Refuses the file (Failure, nothing changed) when the path's file is not
// the one read (`original`) or changed since it was read, so that lines
// another program appended are never lost, and when the backup name
// cannot be made. With `durable`, the folder is flushed once the names are
// in place.
// `original` is closed once it has been checked.
void CommitNewContent(const FileSite& site, const BackupPlan& plan, OpenedTextFile& original, StagedFile& staged,
                      bool durable, SystemCalls& sys);

}  // namespace quennow
