#include "FileCommit.h"

#include <fcntl.h>

#include <cerrno>

#include "BackupNames.h"
#include "EndingSignals.h"
#include "Failure.h"
#include "FailureText.h"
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
  if (sys.Fstat(original.file.Get(), &opened) != 0) return false;
  return opened.st_size == original.size && ModificationOf(opened) == original.modified;
}

// Flushes the folder's names to the disk.
void FlushFolder(const FileSite& site, SystemCalls& sys) {
  const int listing = sys.Openat(site.Folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  const FileDescriptor folder(sys, listing);
  if (listing < 0 || sys.Fsync(listing) != 0) throw Failure(StreamWriteText(site.Path(), errno, sys));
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

}  // namespace

std::string ChooseBackupName(const FileSite& site, uid_t owner, SystemCalls& sys) {
  std::string first = BackupNameOf(site.Leaf());
  struct stat st {};
  if (sys.Fstatat(site.Folder(), first.c_str(), &st) != 0) {
    if (errno == ENOENT) return first;
    throw Failure(CannotCreateText(site.PathOf(first), errno, sys));
  }
  // An empty file without permission bits is a reservation a run killed
  // mid-rename left (SystemCalls::RenameNoReplace): never a backup, and
  // nothing of anyone's is lost with it.
  if (IsReservation(st) && sys.Unlinkat(site.Folder(), first.c_str()) == 0) return first;
  if (const auto reason = NotABackupReason(st, owner)) {
    throw Failure(CannotCreateText(site.PathOf(first), *reason, sys));
  }
  return FirstFreeBackupName(site, site.Leaf(), sys);
}

void CommitNewContent(const FileSite& site, OpenedTextFile& original, StagedFile& staged, bool durable,
                      SystemCalls& sys) {
  if (!StillAsRead(site, original, sys)) RefuseChanged(site, sys);
  // Windows renames no file that is open.
  original.file.Reset(-1);
  // Another run may take a backup name between the check and the rename:
  // the next free one is then taken, a few times over.
  constexpr int kAttempts = 16;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // What stands at "<path>.bak" now is checked again as it was before.
    const std::string backup = ChooseBackupName(site, original.own.st_uid, sys);
    bool placed = false;
    {
      // Ctrl-C and the like, on any thread, wait until the path has its
      // file again.
      const UncutStep uncut;
      placed = CommitByRenames(site, backup, staged, sys);
    }
    if (!placed) continue;
    if (durable) FlushFolder(site, sys);
    return;
  }
  throw Failure(CannotCreateText(site.PathOf(BackupNameOf(site.Leaf())), EEXIST, sys));
}

}  // namespace quennow
