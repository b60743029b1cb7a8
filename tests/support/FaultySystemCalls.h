#pragma once
// The real system, with one chosen call made to fail the way a full disk, a
// shrinking file, a refused create or a file system that lacks a call would.

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <string>

#include "SystemCalls.h"
#include "TemporaryNames.h"

namespace quennow::testing {

class FaultySystemCalls : public SystemCalls {
 public:
  // Creates (opens with O_CREAT) fail with this errno; 0: they succeed.
  int createError = 0;
  // Each write stores at most this many bytes, then fails with writeError.
  std::size_t writeBudget = static_cast<std::size_t>(-1);
  int writeError = ENOSPC;
  // Reads deliver at most this many bytes in all, then report end of file.
  // (Atomic: a big file's look for UTF-8 reads on a thread of its own.)
  std::atomic<std::size_t> readBudget = static_cast<std::size_t>(-1);
  bool failClose = false;
  // Fsync (FlushFileBuffers on Windows) fails with EIO.
  bool failFlush = false;
  // Makes the check that reports a new file's late write error (a network
  // file system's) fail: its close on POSIX, its flush on Windows, where
  // the file stays open until it has its path. Only a new file with a
  // name from the start has that check; a nameless one is named while
  // still open.
  void FailTheLateWriteCheck() {
#ifdef _WIN32
    failFlush = true;
#else
    failClose = true;
#endif
    unnamedError = EOPNOTSUPP;
  }
  // CopyFileRange fails with this errno (ENOSYS: as where the kernel lacks it); 0: it works.
  int copyError = 0;
  int copies = 0;
  int opens = 0;
  int closes = 0;

  // OpenUnnamed fails with this errno (EOPNOTSUPP: as on a file system
  // without nameless files, so that a named one is made); 0: it works.
  int unnamedError = 0;

  int Open(const char* path, int flags, mode_t mode) override {
    if ((flags & O_CREAT) && createError != 0) {
      errno = createError;
      return -1;
    }
    const int fd = SystemCalls::Open(path, flags, mode);
    if (fd >= 0) ++opens;
    return fd;
  }
  int Openat(int dir, const char* name, int flags, mode_t mode) override {
    if ((flags & O_CREAT) && createError != 0) {
      errno = createError;
      return -1;
    }
    const int fd = SystemCalls::Openat(dir, name, flags, mode);
    if (fd >= 0) ++opens;
    return fd;
  }
  int OpenFolder(const char* path) override {
    const int fd = SystemCalls::OpenFolder(path);
    if (fd >= 0) ++opens;
    return fd;
  }
  int OpenUnnamed(int dir, mode_t mode) override {
    if (Fail(unnamedError != 0 ? unnamedError : createError)) return -1;
    const int fd = SystemCalls::OpenUnnamed(dir, mode);
    if (fd >= 0) ++opens;
    return fd;
  }
  ssize_t Pread(int fd, void* buffer, std::size_t count, off_t offset) override {
    if (readBudget == 0) return 0;
    const ssize_t n = SystemCalls::Pread(fd, buffer, std::min<std::size_t>(count, readBudget), offset);
    if (n > 0) readBudget -= static_cast<std::size_t>(n);
    return n;
  }
  ssize_t Write(int fd, const void* buffer, std::size_t count) override {
    if (writeBudget == 0) {
      errno = writeError;
      return -1;
    }
    const ssize_t n = SystemCalls::Write(fd, buffer, std::min(count, writeBudget));
    if (n > 0) writeBudget -= static_cast<std::size_t>(n);
    return n;
  }
  int Close(int fd) override {
    ++closes;
    const int result = SystemCalls::Close(fd);
    if (failClose) {
      errno = EIO;
      return -1;
    }
    return result;
  }
  int Fsync(int fd) override {
    if (failFlush) {
      errno = EIO;
      return -1;
    }
    return SystemCalls::Fsync(fd);
  }
  // Each fails with its errno instead of running; 0: it runs. A file system
  // without RENAME_NOREPLACE answers renameat2 with EINVAL, one without hard
  // links answers link with EPERM. renameError fails renames that replace
  // (renameat); linkUnnamedError the naming of a nameless file.
  int renameat2Error = 0;
  int linkError = 0;
  int renameError = 0;
  int linkUnnamedError = 0;
  // Unlinking this name (in any folder) fails with unlinkError.
  std::string failUnlinkOf;
  int unlinkError = EACCES;
  // Called before each rename or link of a name (a test's hook to change
  // the folder at that moment, as a racing program would).
  std::function<void(const char* from, const char* to)> beforeRename;

  int Renameat2(int dir, const char* from, const char* to, unsigned flags) override {
    if (beforeRename) beforeRename(from, to);
    return Fail(renameat2Error) ? -1 : SystemCalls::Renameat2(dir, from, to, flags);
  }
  int Linkat(int dir, const char* from, const char* to) override {
    if (beforeRename) beforeRename(from, to);
    return Fail(linkError) ? -1 : SystemCalls::Linkat(dir, from, to);
  }
  int LinkUnnamed(int fd, int dir, const char* name) override {
    return Fail(linkUnnamedError) ? -1 : SystemCalls::LinkUnnamed(fd, dir, name);
  }
  int Renameat(int dir, const char* from, const char* to) override {
    if (beforeRename) beforeRename(from, to);
    return Fail(renameError) ? -1 : SystemCalls::Renameat(dir, from, to);
  }
  // The rename of a new file through its handle (Windows) fails with this.
  int renameOpenError = 0;
  int RenameOpenFile(int fd, int dir, const char* from, const char* to, bool replace) override {
    if (beforeRename) beforeRename(from, to);
    return Fail(renameOpenError) ? -1 : SystemCalls::RenameOpenFile(fd, dir, from, to, replace);
  }
  // The next this many removals of hidden names of runs at work fail with
  // unlinkError (a program holding the new file open for a moment).
  int failTemporaryUnlinks = 0;
  int Unlinkat(int dir, const char* name) override {
    if (failTemporaryUnlinks > 0 && IsTemporaryName(name)) {
      --failTemporaryUnlinks;
      errno = unlinkError;
      return -1;
    }
    return Fail(LeafOf(failUnlinkOf) == name ? unlinkError : 0) ? -1 : SystemCalls::Unlinkat(dir, name);
  }

  ssize_t CopyFileRange(int in, off_t inOffset, int out, std::size_t count) override {
    ++copies;
    if (copyError != 0) {
      errno = copyError;
      return -1;
    }
    if (readBudget == 0) return 0;
    if (writeBudget == 0) {
      errno = writeError;
      return -1;
    }
    const ssize_t n = SystemCalls::CopyFileRange(in, inOffset, out, std::min<std::size_t>({count, readBudget, writeBudget}));
    if (n > 0) {
      readBudget -= static_cast<std::size_t>(n);
      writeBudget -= static_cast<std::size_t>(n);
    }
    return n;
  }

 private:
  static std::string LeafOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }
  static bool Fail(int error) {
    if (error == 0) return false;
    errno = error;
    return true;
  }
};

}  // namespace quennow::testing
