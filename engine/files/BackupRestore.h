#pragma once
// Undoing a run, one step at a time: the newest backup of a file goes back
// to its path, and what the path held is kept (BackupNames.h).

#include <string>

#include "SystemCalls.h"

namespace quennow {

// Whether `path` has a backup ("<path>.bak" or a numbered one) of any kind.
bool HasBackup(const std::string& path, SystemCalls& sys = SystemCalls::Real());

// Throws RestoreBackup's failure when RestoreBackup would refuse, changing nothing.
void RequireBackup(const std::string& path, SystemCalls& sys = SystemCalls::Real());

// Puts the newest backup of `path` back at the path ("<path>.2.bak" before
// "<path>.1.bak" before "<path>.bak"); that backup's name is free
// afterwards. What the path held is kept under the first free of
// "<path>.undone.bak", "<path>.undone.1.bak", ... A backup whose file is
// gone is simply put back. Only a regular file of the path's owner is
// restored. Throws Failure `Cannot restore file "<full path>" from "<full
// path of the backup>". <reason>` when there is no such backup or a step
// fails; nothing is lost then, and the path holds what it held.
void RestoreBackup(const std::string& path, SystemCalls& sys = SystemCalls::Real());

}  // namespace quennow
