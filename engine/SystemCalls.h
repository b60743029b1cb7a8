#pragma once
// The engine's one seam to the operating system. Every call the engine makes
// on files goes through here, so a test can make any one of them fail the way
// a full disk, a lost permission or a racing program would.
//
// The interface has the shape of the POSIX calls on every platform.
// SystemCalls.cpp implements it with them; SystemCallsWin32.cpp with the wide
// Win32 calls, where paths are UTF-8 (WTF-8) and error numbers are described
// in SystemErrorWin32.h.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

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
  // renameat2 on paths relative to the current directory.
  virtual int Renameat2(const char* from, const char* to, unsigned flags);
  virtual int Link(const char* from, const char* to);
  virtual int Unlink(const char* path);
  // Renames, replacing a file at the target (POSIX rename).
  virtual int Rename(const char* from, const char* to);
  virtual int Lstat(const char* path, struct stat* st);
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

  // Renames `from` to `to` without ever replacing an existing target: fails
  // with EEXIST when `to` exists (a file, folder or link of that name), and
  // with the system's errno for any other reason, moving nothing. Uses
  // renameat2(RENAME_NOREPLACE); on file systems without it, link() +
  // unlink(); on those without hard links too, a reservation of the name
  // made with O_CREAT|O_EXCL that rename() then takes over.
  int RenameNoReplace(const char* from, const char* to);
};

// Sizes `text` to `size` bytes (new bytes zero). A large buffer first asks the
// kernel for huge pages: filling hundreds of megabytes page by page costs
// more in page faults than the conversion itself.
void ResizeLargeText(std::string& text, std::size_t size);

// Reserves room for `capacity` bytes, with the same huge-page request.
void ReserveLargeText(std::string& text, std::size_t capacity);

}  // namespace quennow
