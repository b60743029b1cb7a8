#pragma once
// The hidden names a new file may have before it takes its path, and the
// clean-up of those a killed run left.
//
// Where the file system can, a new file has no name at all until it is
// complete, and then gets its path directly (StagedFile). Where it cannot,
// the new file has a hidden name from the start. A run holds a lock on each
// such file (on Windows: the file itself, open without sharing) until it
// has its path, so a later run can tell one a killed run left (unlocked)
// from one another run is still writing (locked).

#include <string>
#include <string_view>

#include "SystemCalls.h"

namespace quennow {

// A fresh name ".quennow-<16 hex digits>.tmp".
std::string FreshTemporaryName();

// Whether `name` is one FreshTemporaryName gives: its form, and digits
// that end in the check a run gives them. Only such a file is ever removed
// as one a killed run left.
bool IsRunsTemporaryName(std::string_view name);

// Whether `name` (a name in a folder, no separator) has that form. A run
// over a folder never takes such a file, nor does a restore.
bool IsTemporaryName(std::string_view name);

// Removes from the folder the files of that form that belong to this user,
// that a run made (RunMarks.h: marked, where a mark could be set) and that
// no live run holds (on Windows: that nobody holds open). Does nothing
// where the folder cannot be listed.
void RemoveStaleTemporaries(int dir, SystemCalls& sys);

// While one lives, the name is removed if the process is ended by SIGINT,
// SIGTERM or SIGHUP before it is destroyed (InstallTemporaryCleanup).
class RegisteredTemporary {
 public:
  RegisteredTemporary(int dir, const std::string& name);
  RegisteredTemporary(const RegisteredTemporary&) = delete;
  RegisteredTemporary& operator=(const RegisteredTemporary&) = delete;
  ~RegisteredTemporary();

 private:
  int slot_;
};

// Makes SIGINT, SIGTERM and SIGHUP, on whichever thread they arrive, wait
// for an uncut step under way (EndingSignals.h), remove the registered
// names, then end the process as the signal would have. On Windows the
// console's Ctrl-C, Ctrl-Break and close events wait the same way before
// the system ends the process.
void InstallTemporaryCleanup();

}  // namespace quennow
