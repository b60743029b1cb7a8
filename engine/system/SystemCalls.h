#pragma once
// The engine's one seam to the operating system. Every call the engine makes
// on files goes through here, so a test can make any one of them fail the way
// a full disk, a lost permission or a racing program would.
//
// The interface has the shape of the POSIX calls on every platform.
// SystemCalls.cpp implements it with them; SystemCallsWin32.cpp with the wide
// Win32 calls, where paths are UTF-8 (WTF-8) and error numbers are described
// in SystemErrorWin32.h.
//
// Names are changed only relative to a folder opened once (`dir`, from
// OpenFolder): a folder swapped for a link half way through a run cannot
// redirect a rename or a removal to another place.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#ifdef _WIN32
#include "PosixOnWindows.h"
#endif

namespace quennow {

class SystemCalls {
 public:
  virtual ~SystemCalls() = default;

  // Each returns what the POSIX call of the same name returns, with errno set
  // on failure, and retries EINTR itself.
  virtual int Open(const char* path, int flags, mode_t mode);
  virtual int Fstat(int fd, struct stat* st);
  virtual ssize_t Pread(int fd, void* buffer, std::size_t count, off_t offset);
  virtual ssize_t Write(int fd, const void* buffer, std::size_t count);
  virtual int Close(int fd);
  virtual int Fchmod(int fd, mode_t mode);
  virtual int Fchown(int fd, uid_t owner, gid_t group);
  virtual int Fsync(int fd);
  // flock(2): the lock that tells a live run's new file from one a killed
  // run left behind.
  virtual int Flock(int fd, int operation);
  // Copies the extended attributes of `from` (the access control list
  // among them) onto `to`. Attributes the file system or the process cannot
  // set are passed over, except the access control list: failing to copy it
  // fails the call (-1, errno), since the new file would then grant what
  // the list withheld.
  virtual int CopyExtendedAttributes(int from, int to);
  // The mark a run leaves on a file it made (a backup, a hidden new file):
  // the extended attribute "user.quennow.made" holding `what`. Setting it
  // needs write permission on the file. -1 with ENOTSUP where the file
  // system (or the platform) keeps no such attributes.
  virtual int SetRunMark(int fd, const char* what);
  virtual int RemoveRunMark(int fd);
  // The mark's text in `what`; -1 with ENODATA when the file has none,
  // ENOTSUP where the file system keeps none.
  virtual int RunMarkOf(int fd, std::string& what);

  // The folder at `path`, opened to name files relative to it.
  virtual int OpenFolder(const char* path);
  // The folder `name` inside the folder `dir`, opened the same way but
  // never through a link: a link (on Windows any reparse point, a junction
  // too) fails with ELOOP. `name` may be several names joined by "/"
  // ("a/b", none of them ".."), none of them followed either; where the
  // system cannot open those in one call (Windows, Linux before openat2)
  // that fails with ENOSYS, and the caller opens them one by one.
  virtual int OpenFolderAt(int dir, const char* name);
  virtual int Openat(int dir, const char* name, int flags, mode_t mode);
  // What `name` itself is (a link is not followed).
  virtual int Fstatat(int dir, const char* name, struct stat* st);
  // A new file in the folder without a name (Linux O_TMPFILE): nobody can
  // see or take it until LinkUnnamed names it, and it vanishes with the
  // process. -1 with EOPNOTSUPP (or EISDIR, EINVAL) where the file system
  // or the system cannot make one.
  virtual int OpenUnnamed(int dir, mode_t mode);
  // Gives the file open as `fd` (from OpenUnnamed) the name `name` in the
  // folder; fails with EEXIST when the name is taken.
  virtual int LinkUnnamed(int fd, int dir, const char* name);
  // renameat2 within one folder (flags: RENAME_NOREPLACE, RENAME_EXCHANGE).
  virtual int Renameat2(int dir, const char* from, const char* to, unsigned flags);
  // Renames within the folder, replacing a file at the target (renameat).
  virtual int Renameat(int dir, const char* from, const char* to);
  // A second name for what `from` names (a link itself, not what it points
  // to); fails with EEXIST when `to` exists.
  virtual int Linkat(int dir, const char* from, const char* to);
  // Gives the file open as `fd` (named `from` in the folder) the name `to`,
  // through the open file itself, so that it stays held (on Windows: open
  // without sharing, which no other program can remove) until it has its
  // new name; replacing a file at `to` (`replace`) or failing with EEXIST
  // when something is there. -1 with ENOSYS where a file is renamed only by
  // its name (POSIX: Renameat, RenameNoReplace).
  virtual int RenameOpenFile(int fd, int dir, const char* from, const char* to, bool replace);
  virtual int Unlinkat(int dir, const char* name);
  // Removes `name` only when no process holds it open, where the system
  // can tell (Windows: an exclusive open, and the removal through it);
  // elsewhere as Unlinkat, the caller having asked the file's lock.
  virtual int UnlinkUnused(int dir, const char* name);
  // The names in the folder ("." and ".." left out), in no order; empty
  // when it cannot be listed.
  virtual std::vector<std::string> NamesInFolder(int dir);

  // Copies up to `count` bytes from `in` at `inOffset` to the current
  // position of `out` inside the kernel (or, where the file system can, by
  // sharing the blocks); returns the bytes copied, 0 at the end of `in`, or
  // -1 with errno (ENOSYS, EXDEV, EINVAL... where the kernel cannot: the
  // caller then copies through a buffer).
  virtual ssize_t CopyFileRange(int in, off_t inOffset, int out, std::size_t count);
  // The current directory, or an empty text when it cannot be found.
  virtual std::string CurrentDirectory();

  // The real operating system.
  static SystemCalls& Real();

  // Renames `from` to `to` in the folder without ever replacing an existing
  // target: fails with EEXIST when `to` exists (a file, folder or link of
  // that name), and with the system's errno for any other reason, moving
  // nothing. Uses renameat2(RENAME_NOREPLACE); on file systems without it,
  // a hard link and the removal of the old name; on those without hard
  // links too, a reservation of the name (an empty file without permission
  // bits, which IsReservation recognises) that renameat then takes over.
  int RenameNoReplace(int dir, const char* from, const char* to);
};

// Whether `st` is an empty file without any permission bits: what
// RenameNoReplace's reservation is while it stands, and what a run killed
// at that moment leaves. Never a backup.
bool IsReservation(const struct stat& st);

// The errors with which a file system says it cannot make this hard link
// (none at all, or none more for this file); a rename may still work.
bool LinkUnsupported(int error);

}  // namespace quennow
