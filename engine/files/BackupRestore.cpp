#include "BackupRestore.h"

#include <fcntl.h>

#include <cerrno>
#include <optional>

#include "BackupIndex.h"
#include "Failure.h"
#include "FailureText.h"
#include "FileCommit.h"
#include "FileDescriptor.h"
#include "FileSite.h"
#include "RunMarks.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace quennow {
namespace {

constexpr const char* kNotARunsBackup = "No run of this program made that file, and the file it would replace is gone";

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
  bool sameFile = false;
};

std::optional<std::string> NewestBackupOf(const FileSite& site, const RestoreSettings& settings, SystemCalls& sys) {
  RestoredTooRule restoredToo;
  if (settings.restoredToo) {
    restoredToo = [&](const std::string& name) { return settings.restoredToo(site.PathOf(name)); };
  }
  return NewestBackup(site.Folder(), site.Leaf(), sys, restoredToo);
}

RestorePlan PlanRestore(const FileSite& site, const RestoreSettings& settings, SystemCalls& sys) {
  RestorePlan plan;
  const std::optional<std::string> newest = NewestBackupOf(site, settings, sys);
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
  // A second name of the path's own file (a hard link, as a run killed in
  // the rename without RENAME_NOREPLACE leaves): the path holds it already.
  // A system that reports no file numbers (0) tells nothing here.
  plan.sameFile = plan.pathTaken && own.st_ino != 0 && own.st_dev == backup.st_dev && own.st_ino == backup.st_ino;
  // Nothing is lost where the path has a file: it is kept as undone. A path
  // that is gone gets back only what a run made.
  if (!plan.pathTaken && !MayBeMadeByRun(site.Folder(), plan.backup, RunMade::Backup, sys)) {
    RefuseRestore(site, plan.backup, kNotARunsBackup, sys);
  }
  return plan;
}

// What a run killed in the middle of a rename leaves on a file system
// without hard links: an empty placeholder without permission bits
// (IsReservation) at the path, or under the newest backup name. Nothing of
// anyone's is in one; a restore removes it and goes on past it.
void ClearPlaceholders(const FileSite& site, const RestoreSettings& settings, SystemCalls& sys) {
  const int dir = site.Folder();
  struct stat st {};
  if (sys.Fstatat(dir, site.Leaf().c_str(), &st) == 0 && IsReservation(st) &&
      sys.Unlinkat(dir, site.Leaf().c_str()) == 0) {
    NoteNameRemoved(dir, site.Leaf(), sys);
  }
  for (;;) {
    const std::optional<std::string> newest = NewestBackupOf(site, settings, sys);
    if (!newest || sys.Fstatat(dir, newest->c_str(), &st) != 0 || !IsReservation(st)) return;
    if (sys.Unlinkat(dir, newest->c_str()) != 0) return;
    NoteNameRemoved(dir, *newest, sys);
  }
}

// Flushes the restored file and the folder's names to the disk.
void FlushRestored(const FileSite& site, SystemCalls& sys) {
  const int fd = sys.Openat(site.Folder(), site.Leaf().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  const FileDescriptor file(sys, fd);
  if (fd < 0 || sys.Fsync(fd) != 0) throw Failure(StreamWriteText(site.Path(), errno, sys));
  FlushFolder(site, sys);
}

// The renames of a restore.
void PutBack(const FileSite& site, const RestorePlan& plan, SystemCalls& sys) {
  const int dir = site.Folder();
  const char* leaf = site.Leaf().c_str();
  const char* backup = plan.backup.c_str();
  if (!plan.pathTaken) {
    if (sys.RenameNoReplace(dir, backup, leaf) != 0) RefuseRestore(site, plan.backup, ErrorReason(errno), sys);
    NoteNameRemoved(dir, plan.backup, sys);
    NoteNameAdded(dir, site.Leaf(), sys);
    return;
  }
  // What the path holds now gets a second name first, so that the path is
  // never without a file; then the backup replaces the path.
  const std::string undone = NextUndoneName(site, sys);
  const auto noteDone = [&] {
    NoteNameAdded(dir, undone, sys);
    NoteNameRemoved(dir, plan.backup, sys);
  };
  if (sys.Linkat(dir, leaf, undone.c_str()) == 0) {
    if (sys.Renameat(dir, backup, leaf) == 0) return noteDone();
    const int error = errno;
    (void)sys.Unlinkat(dir, undone.c_str());
    RefuseRestore(site, plan.backup, ErrorReason(error), sys);
  }
  if (!LinkUnsupported(errno)) RefuseRestore(site, plan.backup, ErrorReason(errno), sys);
  // Without hard links: two renames, the first undone if the second fails.
  if (sys.RenameNoReplace(dir, leaf, undone.c_str()) != 0) RefuseRestore(site, plan.backup, ErrorReason(errno), sys);
  if (sys.RenameNoReplace(dir, backup, leaf) == 0) return noteDone();
  const int error = errno;
  std::string reason = ErrorReason(error);
  if (sys.RenameNoReplace(dir, undone.c_str(), leaf) != 0) {
    reason += ". What the file held is at \"" + FullPath(site.PathOf(undone), sys) + "\"";
  }
  RefuseRestore(site, plan.backup, reason, sys);
}

RestoreOutcome OutcomeOf(const FileSite& site, const RestorePlan& plan, SystemCalls& sys) {
  if (!plan.sameFile) return {};
  return {false, "Nothing to restore for \"" + FullPath(site.Path(), sys) + "\": its newest backup \"" +
                     FullPath(site.PathOf(plan.backup), sys) + "\" is the same file under a second name"};
}

}  // namespace

bool HasBackup(const std::string& path, SystemCalls& sys, const RestoreSettings& settings) {
  const FileSite site(path, sys);
  const std::optional<std::string> newest = NewestBackupOf(site, settings, sys);
  if (!newest) return false;
  struct stat own {};
  if (sys.Fstatat(site.Folder(), site.Leaf().c_str(), &own) == 0 || errno != ENOENT) return true;
  return MayBeMadeByRun(site.Folder(), *newest, RunMade::Backup, sys);
}

RestoreOutcome RequireBackup(const std::string& path, SystemCalls& sys, const RestoreSettings& settings) {
  const FileSite site(path, sys);
  return OutcomeOf(site, PlanRestore(site, settings, sys), sys);
}

RestoreOutcome RestoreBackup(const std::string& path, SystemCalls& sys, const RestoreSettings& settings) {
  const FileSite site(path, sys);
  ClearPlaceholders(site, settings, sys);
  const RestorePlan plan = PlanRestore(site, settings, sys);
  if (plan.sameFile) return OutcomeOf(site, plan, sys);
  PutBack(site, plan, sys);
  if (settings.durable) FlushRestored(site, sys);
  return {};
}

}  // namespace quennow
