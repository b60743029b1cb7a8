/*
 * Moves a file's backup to its path with one rename, once a check has shown that the backup name
 * holds no folder; each refusal names both full paths.
 */
#include "BackupRestore.h"

#include <cerrno>

#include "ConvertAll.h"
#include "Failure.h"
#include "FailureText.h"

namespace quennow {
namespace {

[[noreturn]] void RefuseRestore(const std::string& path, const std::string& reason, SystemCalls& sys) {
  throw Failure("Cannot restore file \"" + FullPath(path, sys) + "\" from \"" + FullPath(BackupName(path), sys) +
                "\". " + reason);
}

}  // namespace

bool HasBackup(const std::string& path, SystemCalls& sys) {
  struct stat st {};
  // Lstat looks at the name itself, so a dangling link counts too.
  return sys.Lstat(BackupName(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void RequireBackup(const std::string& path, SystemCalls& sys) {
  struct stat st {};
  // The reason is taken from errno before RefuseRestore runs, as its FullPath calls may change
  // errno.
  if (sys.Lstat(BackupName(path).c_str(), &st) != 0) RefuseRestore(path, ErrorReason(errno), sys);
  // A folder of that name is no backup this program made.
  if (S_ISDIR(st.st_mode)) RefuseRestore(path, ErrorReason(EISDIR), sys);
}

void RestoreBackup(const std::string& path, SystemCalls& sys) {
  RequireBackup(path, sys);
  if (sys.Rename(BackupName(path).c_str(), path.c_str()) != 0) RefuseRestore(path, ErrorReason(errno), sys);
}

}  // namespace quennow
