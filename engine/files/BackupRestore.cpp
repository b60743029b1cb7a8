#include "BackupRestore.h"

#include <cerrno>
#include <optional>

#include "BackupNames.h"
#include "Failure.h"
#include "FailureText.h"
#include "FileSite.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace quennow {
namespace {

[[noreturn]] void RefuseRestore(const FileSite& site, const std::string& backup, const std::string& reason,
                                SystemCalls& sys) {
  throw Failure("Cannot restore file \"" + FullPath(site.Path(), sys) + "\" from \"" +
                FullPath(site.PathOf(backup), sys) + "\". " + reason);
}

// What a restore of the site would do: which backup goes back, and whether
// a file is at the path now. Refuses what it would refuse.
struct RestorePlan {
  std::string backup;
  bool pathTaken = false;
};

RestorePlan PlanRestore(const FileSite& site, SystemCalls& sys) {
  RestorePlan plan;
  const std::optional<std::string> newest = NewestBackupName(site.Folder(), site.Leaf(), sys);
  plan.backup = newest.value_or(BackupNameOf(site.Leaf()));
  if (!newest) RefuseRestore(site, plan.backup, ErrorReason(ENOENT), sys);
  struct stat backup {};
  if (sys.Fstatat(site.Folder(), plan.backup.c_str(), &backup) != 0) RefuseRestore(site, plan.backup, ErrorReason(errno), sys);
  struct stat own {};
  if (sys.Fstatat(site.Folder(), site.Leaf().c_str(), &own) == 0) {
    plan.pathTaken = true;
  } else if (errno != ENOENT) {
    RefuseRestore(site, plan.backup, ErrorReason(errno), sys);
  } else {
#ifndef _WIN32
    own.st_uid = ::geteuid();  // with the file gone, the backup must be the user's own
#endif
  }
  if (const auto reason = NotABackupReason(backup, own.st_uid)) {
    RefuseRestore(site, plan.backup, S_ISDIR(backup.st_mode) ? ErrorReason(EISDIR) : *reason, sys);
  }
  return plan;
}

}  // namespace

bool HasBackup(const std::string& path, SystemCalls& sys) {
  const FileSite site(path, sys);
  return NewestBackupName(site.Folder(), site.Leaf(), sys).has_value();
}

void RequireBackup(const std::string& path, SystemCalls& sys) {
  const FileSite site(path, sys);
  PlanRestore(site, sys);
}

void RestoreBackup(const std::string& path, SystemCalls& sys) {
  const FileSite site(path, sys);
  const RestorePlan plan = PlanRestore(site, sys);
  const int dir = site.Folder();
  const char* leaf = site.Leaf().c_str();
  const char* backup = plan.backup.c_str();
  if (!plan.pathTaken) {
    if (sys.RenameNoReplace(dir, backup, leaf) != 0) RefuseRestore(site, plan.backup, ErrorReason(errno), sys);
    return;
  }
  // What the path holds now gets a second name first, so that the path is
  // never without a file; then the backup replaces the path.
  const std::string undone = FirstFreeBackupName(site, UndoneNameOf(site.Leaf()), sys);
  if (sys.Linkat(dir, leaf, undone.c_str()) == 0) {
    if (sys.Renameat(dir, backup, leaf) == 0) return;
    const int error = errno;
    (void)sys.Unlinkat(dir, undone.c_str());
    RefuseRestore(site, plan.backup, ErrorReason(error), sys);
  }
  if (!LinkUnsupported(errno)) RefuseRestore(site, plan.backup, ErrorReason(errno), sys);
  // Without hard links: two renames, the first undone if the second fails.
  if (sys.RenameNoReplace(dir, leaf, undone.c_str()) != 0) RefuseRestore(site, plan.backup, ErrorReason(errno), sys);
  if (sys.RenameNoReplace(dir, backup, leaf) == 0) return;
  const int error = errno;
  std::string reason = ErrorReason(error);
  if (sys.RenameNoReplace(dir, undone.c_str(), leaf) != 0) {
    reason += ". What the file held is at \"" + FullPath(site.PathOf(undone), sys) + "\"";
  }
  RefuseRestore(site, plan.backup, reason, sys);
}

}  // namespace quennow
