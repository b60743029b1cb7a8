#include "FileCommit.h"

#include <fcntl.h>

#include <cerrno>

#include "BackupNames.h"
#include "Failure.h"
#include "FailureText.h"

namespace quennow {
namespace {

constexpr const char* kChanged = "The file changed while it was read; nothing was written";

[[noreturn]] void RefuseChanged(const FileSite& site, SystemCalls& sys) {
  throw Failure(CannotCreateText(site.Path(), kChanged, sys));
}

// The path's own entry, or the failure to open it.
struct stat OwnEntry(const FileSite& site, SystemCalls& sys) {
  struct stat st {};
  if (sys.Fstatat(site.Folder(), site.Leaf().c_str(), &st) != 0) throw Failure(CannotOpenText(site.Path(), errno, sys));
  return st;
}

// Whether the path still names the file the run read, unchanged.
bool StillAsRead(const FileSite& site, const BackupPlan& plan, const OpenedTextFile& original, SystemCalls& sys) {
  struct stat named {};
  struct stat opened {};
  if (sys.Fstatat(site.Folder(), site.Leaf().c_str(), &named) != 0) return false;
  if (named.st_dev != plan.own.st_dev || named.st_ino != plan.own.st_ino) return false;
  if (sys.Fstat(original.file.Get(), &opened) != 0) return false;
  return opened.st_size == original.size && ModificationOf(opened) == original.modified;
}

// Flushes the folder's names to the disk.
void FlushFolder(const FileSite& site, SystemCalls& sys) {
  const int listing = sys.Openat(site.Folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  const FileDescriptor folder(sys, listing);
  if (listing < 0 || sys.Fsync(listing) != 0) throw Failure(StreamWriteText(site.Path(), errno, sys));
}

// Where the file system has no hard links: the path's file is renamed to
// the backup name, and the new file takes the freed path. Returns false
// when the backup name was taken meanwhile.
bool CommitByRenames(const FileSite& site, const std::string& backup, StagedFile& staged, SystemCalls& sys) {
  const int dir = site.Folder();
  if (sys.RenameNoReplace(dir, site.Leaf().c_str(), backup.c_str()) != 0) {
    if (errno == EEXIST) return false;
    throw Failure(CannotCreateText(site.PathOf(backup), errno, sys));
  }
  const int placing = staged.PlaceAs(site.Leaf(), false);
  if (placing == 0) return true;
  // The original goes back to its path; if even that fails, the message
  // says where it is.
  std::string message = CannotCreateText(site.Path(), placing, sys);
  if (sys.RenameNoReplace(dir, backup.c_str(), site.Leaf().c_str()) != 0) {
    message += ". The original is at \"" + FullPath(site.PathOf(backup), sys) + "\"";
  }
  throw Failure(message);
}

}  // namespace

BackupPlan PlanBackup(const FileSite& site, SystemCalls& sys) {
  BackupPlan plan;
  plan.own = OwnEntry(site, sys);
  const std::string first = BackupNameOf(site.Leaf());
  struct stat st {};
  if (sys.Fstatat(site.Folder(), first.c_str(), &st) != 0) {
    if (errno == ENOENT) return plan;
    throw Failure(CannotCreateText(site.PathOf(first), errno, sys));
  }
  // An empty file without permission bits is a reservation a run killed
  // mid-rename left (SystemCalls::RenameNoReplace): never a backup, and
  // nothing of anyone's is lost with it.
  if (IsReservation(st) && sys.Unlinkat(site.Folder(), first.c_str()) == 0) return plan;
  if (const auto reason = NotABackupReason(st, plan.own.st_uid)) {
    throw Failure(CannotCreateText(site.PathOf(first), *reason, sys));
  }
  return plan;
}

void CommitNewContent(const FileSite& site, const BackupPlan& plan, OpenedTextFile& original, StagedFile& staged,
                      bool durable, SystemCalls& sys) {
  const int dir = site.Folder();
  if (!StillAsRead(site, plan, original, sys)) RefuseChanged(site, sys);
  // Windows renames no file that is open.
  original.file.Reset(-1);
  // Another run may take a backup name between the check and the link:
  // the next free one is then taken, a few times over.
  constexpr int kAttempts = 16;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // What stands at "<path>.bak" now is checked again as it was before.
    PlanBackup(site, sys);
    const std::string backup = FirstFreeBackupName(site, site.Leaf(), sys);
    if (sys.Linkat(dir, site.Leaf().c_str(), backup.c_str()) == 0) {
      const int placing = staged.PlaceAs(site.Leaf(), true);
      if (placing != 0) {
        // The path still holds the original: the second name goes again.
        (void)sys.Unlinkat(dir, backup.c_str());
        throw Failure(CannotCreateText(site.Path(), placing, sys));
      }
    } else if (errno == EEXIST) {
      continue;
    } else if (!LinkUnsupported(errno)) {
      throw Failure(CannotCreateText(site.PathOf(backup), errno, sys));
    } else if (!CommitByRenames(site, backup, staged, sys)) {
      continue;
    }
    if (durable) FlushFolder(site, sys);
    return;
  }
  throw Failure(CannotCreateText(site.PathOf(BackupNameOf(site.Leaf())), EEXIST, sys));
}

}  // namespace quennow
