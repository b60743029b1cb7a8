#include "BackupNames.h"

#include <cerrno>

#include "Failure.h"
#include "FailureText.h"

namespace quennow {
namespace {

}  // namespace

std::string BackupNameOf(const std::string& name, unsigned number) {
  if (number == 0) return name + ".bak";
  return name + "." + std::to_string(number) + ".bak";
}

std::string UndoneNameOf(const std::string& name) { return name + ".undone"; }

std::optional<std::string> NotABackupReason(const struct stat& st, uid_t owner) {
  if (S_ISDIR(st.st_mode)) return "A folder of that name is in the way";
  if (S_ISLNK(st.st_mode)) return "A link of that name is in the way";
  if (!S_ISREG(st.st_mode)) return "Something of that name that is not a file is in the way";
  if (IsReservation(st)) return "An unfinished backup of that name is in the way";
#ifndef _WIN32
  if (st.st_uid != owner) return "A file of that name owned by another user is in the way";
#else
  (void)owner;  // Windows files carry no numeric owner
#endif
  return std::nullopt;
}

std::string FirstFreeBackupName(const FileSite& site, const std::string& name, SystemCalls& sys) {
  for (unsigned number = 0;; ++number) {
    std::string candidate = BackupNameOf(name, number);
    struct stat st {};
    if (sys.Fstatat(site.Folder(), candidate.c_str(), &st) == 0) continue;
    // A name that cannot be asked about (too long, ...) is never used.
    if (errno != ENOENT) throw Failure(CannotCreateText(site.PathOf(candidate), errno, sys));
    return candidate;
  }
}

std::optional<std::string> NewestBackupName(int dir, const std::string& name, SystemCalls& sys) {
  struct stat st {};
  unsigned number = 1;
  while (sys.Fstatat(dir, BackupNameOf(name, number).c_str(), &st) == 0) ++number;
  if (number > 1) return BackupNameOf(name, number - 1);
  if (sys.Fstatat(dir, BackupNameOf(name).c_str(), &st) == 0) return BackupNameOf(name);
  return std::nullopt;
}

}  // namespace quennow
