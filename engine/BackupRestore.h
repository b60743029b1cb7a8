#pragma once
// Undoing a run: the backup a run made goes back to its file's place.

#include <string>

#include "SystemCalls.h"

namespace quennow {

// Whether "<path>.bak" exists (as anything but a folder).
bool HasBackup(const std::string& path, SystemCalls& sys = SystemCalls::Real());

// Throws RestoreBackup's failure when there is no backup to restore.
void RequireBackup(const std::string& path, SystemCalls& sys = SystemCalls::Real());

// Moves "<path>.bak" back to `path`, replacing what the run wrote there; the
// backup name is free afterwards, so the next run makes a fresh backup.
// Throws Failure `Cannot restore file "<full path>" from "<full path>.bak". <reason>`
// when there is no backup or the move fails; nothing changes then.
void RestoreBackup(const std::string& path, SystemCalls& sys = SystemCalls::Real());

}  // namespace quennow
