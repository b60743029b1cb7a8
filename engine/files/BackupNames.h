#pragma once
// The names under which a file's earlier contents are kept, and what may
// stand as a backup.
//
// "<name>.bak" holds the file as it was before the first run. Each later
// run keeps what it replaces under "<name>.bak.1", "<name>.bak.2", ...:
// always a number above every one in the folder, so the highest is the
// newest even where one was deleted by hand. A restore keeps what it undoes
// the same way under "<name>.bak.undone", "<name>.bak.undone.1", ...
//
// No name of these forms but "<name>.bak" ends in ".bak", so none is ever
// the first backup of another file, and each names its file in one way
// only: "app.log.bak.2" belongs to "app.log", "app.log.2.bak" to
// "app.log.2". Earlier versions kept later backups as "<name>.<N>.bak";
// those are still found (NewestBackup), older than any of the new form.

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "FileSite.h"
#include "SystemCalls.h"

namespace quennow {

// "<name>.bak", or "<name>.bak.<number>" for a number above 0.
std::string BackupNameOf(const std::string& name, unsigned number = 0);

// "<name>.bak.undone", or "<name>.bak.undone.<number>" for a number above 0.
std::string UndoneNameOf(const std::string& name, unsigned number = 0);

// "<name>.<number>.bak": a later backup as earlier versions named it.
std::string EarlierFormBackupNameOf(const std::string& name, unsigned number);

// Whether `name` has one of the forms above (or ends in ".bak"): a folder
// walk never takes such a file.
bool IsBackupName(std::string_view name);

// The file whose backup `name` is under the forms above ("a.txt" for
// "a.txt.bak" and "a.txt.bak.3"); nothing for what a restore kept, and for
// a name that is no backup.
std::optional<std::string> FileOfBackupName(std::string_view name);

// Whether a name of the folder may stand as a backup of a file owned by
// `owner`: a regular file (not a link, folder, FIFO...) of that owner.
// Otherwise the reason it may not, as the user is told.
std::optional<std::string> NotABackupReason(const struct stat& st, uid_t owner);

// The highest number of "<name>.bak.<N>" in the folder (BackupIndex.h; 0
// for none, and where the folder cannot be listed).
unsigned HighestBackupNumber(int dir, const std::string& name, SystemCalls& sys);

// The first of "<name>.bak.undone", "<name>.bak.undone.<N>" above every
// number of that form in the folder (`name` is the site's leaf). Throws
// Failure("Cannot create file "<full path>". <reason>") naming the
// candidate when the folder cannot say whether it is free.
std::string NextUndoneName(const FileSite& site, SystemCalls& sys);

// Whether the file `name` of the folder is restored in the same run as the
// file whose backups are looked for: an earlier-form "<file>.<N>.bak" is
// then that file's first backup, not a later one of <file>.
using RestoredTooRule = std::function<bool(const std::string& name)>;

// The newest backup of `name`: the highest "<name>.bak.<N>"; else the
// highest earlier-form "<name>.<N>.bak" that is unambiguous (no file
// "<name>.<N>" in the folder, none restored in the same run); else
// "<name>.bak"; nothing when there is none. The folder's numbers are asked
// for (BackupIndex.h) only when one of "<name>.bak", "<name>.bak.1",
// "<name>.1.bak" exists.
std::optional<std::string> NewestBackup(int dir, const std::string& name, SystemCalls& sys,
                                        const RestoredTooRule& restoredToo = {});

}  // namespace quennow
