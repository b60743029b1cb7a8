#include "FileCommit.h"

#include <fcntl.h>

#include <cerrno>

#include "BackupIndex.h"
#include "BackupNames.h"
#include "EndingSignals.h"
#include "Failure.h"
#include "FailureText.h"
#include "FileDescriptor.h"
#include "RunMarks.h"
#include "TemporaryNames.h"

namespace quennow {
namespace {

constexpr const char* kChanged = "The file changed while it was read; nothing was written";

[[noreturn]] void RefuseChanged(const FileSite& site, SystemCalls& sys) {
  throw Failure(CannotCreateText(site.Path(), kChanged, sys));
}

// Whether the path still names the file the run read, unchanged.
bool StillAsRead(const FileSite& site, const OpenedTextFile& original, SystemCalls& sys) {
  struct stat named {};
  struct stat opened {};
  if (sys.Fstatat(site.Folder(), site.Leaf().c_str(), &named) != 0) return false;
  if (named.st_dev != original.own.st_dev || named.st_ino != original.own.st_ino) return false;
#ifndef _WIN32
  // The name is the opened file's own (not a link to it): the same inode,
  // whose size and time its entry gives as the descriptor would.
  if (!S_ISLNK(original.own.st_mode)) {
    return named.st_size == original.size && ModificationOf(named) == original.modified;
  }
#endif
  if (sys.Fstat(original.file.Get(), &opened) != 0) return false;
  return opened.st_size == original.size && ModificationOf(opened) == original.modified;
}

// The path's file is renamed to the backup name, and the new file takes
// the freed path (never replacing anything: a file another program put
// there meanwhile stays). Returns false when the backup name was taken
// meanwhile.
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

// Takes the backup mark off the original when a failed commit left it at
// the path.
void UnmarkIfStillAtPath(const FileSite& site, const OpenedTextFile& original, SystemCalls& sys) {
  const int fd = sys.Openat(site.Folder(), site.Leaf().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  const FileDescriptor file(sys, fd);
  struct stat st {};
  if (fd < 0 || sys.Fstat(fd, &st) != 0) return;
  if (st.st_dev == original.own.st_dev && st.st_ino == original.own.st_ino) UnmarkMadeByRun(fd, sys);
}

// The renames, under the first backup name that is free when they happen.
void PlaceUnderBackupName(const FileSite& site, const OpenedTextFile& original, StagedFile& staged, bool durable,
                          bool backupNameFree, SystemCalls& sys) {
  // Another run may take "<path>.bak" between the check and the rename:
  // it is then checked again, a few times over.
  constexpr int kAttempts = 16;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // What stands at "<path>.bak" now is checked again as it was before,
    // except on the first attempt after a check that found it free: a
    // rename never replaces, so a name taken since fails it and comes here.
    const bool free = (attempt == 0 && backupNameFree) || CheckBackupName(site, original.own.st_uid, sys);
    unsigned number = free ? 0 : HighestBackupNumber(site.Folder(), site.Leaf(), sys) + 1;
    for (;;) {
      bool placed = false;
      const std::string backup = BackupNameOf(site.Leaf(), number);
      {
        // Ctrl-C and the like, on any thread, wait until the path has its
        // file again.
        const UncutStep uncut;
        placed = CommitByRenames(site, backup, staged, sys);
      }
      if (placed) {
        NoteNameAdded(site.Folder(), backup, sys);
        if (durable) FlushFolder(site, sys);
        return;
      }
      if (number == 0) break;
      ++number;  // taken meanwhile by another run: the next one, never a lower one
    }
  }
  throw Failure(CannotCreateText(site.PathOf(BackupNameOf(site.Leaf())), EEXIST, sys));
}

}  // namespace

void FlushFolder(const FileSite& site, SystemCalls& sys) {
  const int listing = sys.Openat(site.Folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  const FileDescriptor folder(sys, listing);
  if (listing < 0 || sys.Fsync(listing) != 0) throw Failure(StreamWriteText(site.Path(), errno, sys));
}

bool CheckBackupName(const FileSite& site, uid_t owner, SystemCalls& sys) {
  const std::string first = BackupNameOf(site.Leaf());
  struct stat st {};
  if (sys.Fstatat(site.Folder(), first.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    throw Failure(CannotCreateText(site.PathOf(first), errno, sys));
  }
  // An empty file without permission bits is a reservation a run killed
  // mid-rename left (SystemCalls::RenameNoReplace): never a backup, and
  // nothing of anyone's is lost with it.
  if (IsReservation(st) && sys.Unlinkat(site.Folder(), first.c_str()) == 0) return true;
  if (const auto reason = NotABackupReason(st, owner)) {
    throw Failure(CannotCreateText(site.PathOf(first), *reason, sys));
  }
  return false;
}

void CommitNewContent(const FileSite& site, OpenedTextFile& original, StagedFile& staged, bool durable,
                      SystemCalls& sys, bool backupNameFree) {
  if (!StillAsRead(site, original, sys)) RefuseChanged(site, sys);
  // Marked while it still has its own name, so that a kill between the two
  // renames leaves a backup a restore knows for a run's. The mark changes
  // the original's ctime, as the rename itself does.
  const bool marked = MarkAsMadeByRun(original.file.Get(), RunMade::Backup, sys);
  // Windows renames no file that is open.
  original.file.Reset(-1);
  try {
    PlaceUnderBackupName(site, original, staged, durable, backupNameFree, sys);
  } catch (...) {
    if (marked) UnmarkIfStillAtPath(site, original, sys);
    throw;
  }
}

}  // namespace quennow
