#pragma once
// The real system, with one chosen call made to fail the way a full disk, a
// shrinking file, a refused create or a file system that lacks a call would.

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "SystemCalls.h"

namespace quennow::testing {

class FaultySystemCalls : public SystemCalls {
 public:
  // Creates (opens with O_CREAT) fail with this errno; 0: they succeed.
  int createError = 0;
  // Each write stores at most this many bytes, then fails with writeError.
  std::size_t writeBudget = static_cast<std::size_t>(-1);
  int writeError = ENOSPC;
  // Reads deliver at most this many bytes in all, then report end of file.
  std::size_t readBudget = static_cast<std::size_t>(-1);
  bool failClose = false;
  // CopyFileRange fails with this errno (ENOSYS: as where the kernel lacks it); 0: it works.
  int copyError = 0;
  int copies = 0;
  int opens = 0;
  int closes = 0;

  int Open(const char* path, int flags, mode_t mode) override {
    if ((flags & O_CREAT) && createError != 0) {
      errno = createError;
      return -1;
    }
    const int fd = SystemCalls::Open(path, flags, mode);
    if (fd >= 0) ++opens;
    return fd;
  }
  ssize_t Pread(int fd, void* buffer, std::size_t count, off_t offset) override {
    if (readBudget == 0) return 0;
    const ssize_t n = SystemCalls::Pread(fd, buffer, std::min(count, readBudget), offset);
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
  // Each fails with its errno instead of running; 0: it runs. A file system
  // without RENAME_NOREPLACE answers renameat2 with EINVAL, one without hard
  // links answers link with EPERM.
  int renameat2Error = 0;
  int linkError = 0;
  int renameError = 0;
  // Unlinking this path fails with unlinkError.
  std::string failUnlinkOf;
  int unlinkError = EACCES;

  int Renameat2(const char* from, const char* to, unsigned flags) override {
    return Fail(renameat2Error) ? -1 : SystemCalls::Renameat2(from, to, flags);
  }
  int Link(const char* from, const char* to) override {
    return Fail(linkError) ? -1 : SystemCalls::Link(from, to);
  }
  int Rename(const char* from, const char* to) override {
    return Fail(renameError) ? -1 : SystemCalls::Rename(from, to);
  }
  int Unlink(const char* path) override {
    return Fail(path == failUnlinkOf ? unlinkError : 0) ? -1 : SystemCalls::Unlink(path);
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
    const ssize_t n = SystemCalls::CopyFileRange(in, inOffset, out, std::min({count, readBudget, writeBudget}));
    if (n > 0) {
      readBudget -= static_cast<std::size_t>(n);
      writeBudget -= static_cast<std::size_t>(n);
    }
    return n;
  }

 private:
  static bool Fail(int error) {
    if (error == 0) return false;
    errno = error;
    return true;
  }
};

}  // namespace quennow::testing
