#pragma once
// The backup numbers a folder holds, from one listing kept for as long as
// the folder is unchanged (its modification time, as this process last saw
// it), so that a run or restore over 10,000 files in one folder lists it
// once instead of once per file. The changes a run or restore makes itself
// are noted here as they happen, and the time taken again; any other change
// makes the next question list the folder anew. A change another program
// makes within the same tick of the clock as one noted here may be missed:
// the worst that follows is a number already taken (the rename then fails
// and the next is tried) or one below another run's, never a replaced file.

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "SystemCalls.h"

namespace quennow {

// A number as backup names write it: decimal digits without a leading
// zero, small enough never to wrap; nothing for anything else.
std::optional<unsigned> BackupNumberOf(std::string_view digits);

// What the folder holds of one file's backups.
struct BackupNumbers {
  std::set<unsigned> later;    // N of "<name>.bak.N"
  std::set<unsigned> earlier;  // N of "<name>.N.bak" (earlier versions' form)
  std::set<unsigned> undone;   // 0 for "<name>.bak.undone", N of "<name>.bak.undone.N"
};

// The numbers of `name` in the folder; nothing when the folder cannot be
// listed (or lists nothing).
std::optional<BackupNumbers> BackupNumbersOf(int dir, const std::string& name, SystemCalls& sys);

// Notes that this process just gave `entry` to a file of the folder, or took
// it away, and that nothing else changed.
void NoteNameAdded(int dir, const std::string& entry, SystemCalls& sys);
void NoteNameRemoved(int dir, const std::string& entry, SystemCalls& sys);

}  // namespace quennow
