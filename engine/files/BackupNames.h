#pragma once
// The names under which a file's earlier contents are kept, and what may
// stand as a backup.
//
// "<name>.bak" holds the file as it was before the first run. Each later
// run keeps what it replaces under "<name>.1.bak", "<name>.2.bak", ...: the
// first free number, so the highest of an unbroken run of numbers from 1 is
// the newest. A restore keeps what it undoes the same way under
// "<name>.undone.bak", "<name>.undone.1.bak", ...

#include <sys/stat.h>

#include <optional>
#include <string>

#include "FileSite.h"
#include "SystemCalls.h"

namespace quennow {

// "<name>.bak", or "<name>.<number>.bak" for a number above 0.
std::string BackupNameOf(const std::string& name, unsigned number = 0);

// The name under which a restore keeps what it undoes is a backup name of this one.
std::string UndoneNameOf(const std::string& name);

// Whether a name of the folder may stand as a backup of a file owned by
// `owner`: a regular file (not a link, folder, FIFO...) of that owner.
// Otherwise the reason it may not, as the user is told.
std::optional<std::string> NotABackupReason(const struct stat& st, uid_t owner);

// The first of "<name>.bak", "<name>.1.bak", "<name>.2.bak", ... that
// nothing in the site's folder has (`name` is the site's leaf or its undone
// name). Throws Failure("Cannot create file "<full path>". <reason>")
// naming the candidate when the folder cannot say whether it is free.
std::string FirstFreeBackupName(const FileSite& site, const std::string& name, SystemCalls& sys);

// The newest backup of `name`: the highest of "<name>.1.bak", ... before
// the first missing number, else "<name>.bak"; nothing when neither exists.
std::optional<std::string> NewestBackupName(int dir, const std::string& name, SystemCalls& sys);

}  // namespace quennow
