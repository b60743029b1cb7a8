#pragma once
// Undoing a run, one step at a time: the newest backup of a file goes back
// to its path, and what the path held is kept (BackupNames.h).

#include <functional>
#include <string>

#include "BackupNames.h"
#include "SystemCalls.h"

namespace quennow {

struct RestoreSettings {
  // Flush the restored file and the folder's names to the disk.
  bool durable = false;
  // Whether a path (the folder part of the path restored, then a name) is
  // restored in the same run: an earlier-form "<path>.<N>.bak" is then the
  // first backup of "<path>.<N>", not a later one of the path.
  std::function<bool(const std::string& path)> restoredToo;
};

// What a restore did: put the backup back, or changed nothing because the
// newest backup is the path's own file under a second name (a hard link):
// the path holds it already. `message` then says so, naming both.
struct RestoreOutcome {
  bool restored = true;
  std::string message;
};

// Whether `path` has a backup a restore would take: for a file that is gone,
// only a backup a run made (RunMarks.h), so that a user's own "db.bak" never
// becomes "db".
bool HasBackup(const std::string& path, SystemCalls& sys = SystemCalls::Real(), const RestoreSettings& settings = {});

// What RestoreBackup would do, changing nothing; throws its failure when it
// would refuse.
RestoreOutcome RequireBackup(const std::string& path, SystemCalls& sys = SystemCalls::Real(),
                             const RestoreSettings& settings = {});

// Puts the newest backup of `path` (NewestBackup) back at the path; that
// backup's name is free afterwards. What the path held is kept under the
// next "<path>.bak.undone" name (NextUndoneName). A backup whose file is
// gone is simply put back, if a run made it. Only a regular file of the
// path's owner is restored. Throws Failure `Cannot restore file "<full
// path>" from "<full path of the backup>". <reason>` when there is no such
// backup or a step fails; nothing is lost then, and the path holds what it
// held.
RestoreOutcome RestoreBackup(const std::string& path, SystemCalls& sys = SystemCalls::Real(),
                             const RestoreSettings& settings = {});

}  // namespace quennow
