#include "SystemCalls.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace quennow {
namespace {

template <typename Call>
auto RetryOnInterrupt(Call call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

}  // namespace

int SystemCalls::Open(const char* path, int flags, mode_t mode) {
  return RetryOnInterrupt([&] { return ::open(path, flags, mode); });
}

int SystemCalls::Fstat(int fd, struct stat* st) { return ::fstat(fd, st); }

ssize_t SystemCalls::Pread(int fd, void* buffer, std::size_t count, off_t offset) {
  return RetryOnInterrupt([&] { return ::pread(fd, buffer, count, offset); });
}

ssize_t SystemCalls::Write(int fd, const void* buffer, std::size_t count) {
  return RetryOnInterrupt([&] { return ::write(fd, buffer, count); });
}

// A close is not retried: on Linux the descriptor is gone even when it
// reports EINTR, and a retry could close a descriptor opened meanwhile.
int SystemCalls::Close(int fd) { return ::close(fd); }

int SystemCalls::Fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }

int SystemCalls::Fchown(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }

int SystemCalls::Renameat2(const char* from, const char* to, unsigned flags) {
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
}

int SystemCalls::Link(const char* from, const char* to) { return ::link(from, to); }

int SystemCalls::Unlink(const char* path) { return ::unlink(path); }

int SystemCalls::Rename(const char* from, const char* to) { return ::rename(from, to); }

namespace {

// The errors with which a file system says it lacks RENAME_NOREPLACE.
bool NoReplaceUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP; }

// The errors with which a file system says it cannot make this hard link
// (none at all, or none more for this file); a rename may still work.
bool LinkUnsupported(int error) {
  return error == EPERM || error == ENOSYS || error == ENOTSUP || error == EMLINK;
}

// Undoes a half-done step without losing the errno that made it fail.
void RemoveKeepingErrno(SystemCalls& sys, const char* path) {
  const int saved = errno;
  (void)sys.Unlink(path);
  errno = saved;
}

}  // namespace

int SystemCalls::RenameNoReplace(const char* from, const char* to) {
  // rename() alone would silently replace the target.
  if (Renameat2(from, to, RENAME_NOREPLACE) == 0) return 0;
  if (!NoReplaceUnsupported(errno)) return -1;

  // link() fails with EEXIST on an existing target. Linux links a symlink
  // itself, not what it points to, just as a rename moves the link.
  if (Link(from, to) == 0) {
    if (Unlink(from) == 0) return 0;
    RemoveKeepingErrno(*this, to);
    return -1;
  }
  if (!LinkUnsupported(errno)) return -1;

  // Neither: take the name first, exclusively, so that the rename can only
  // ever replace the empty file made here. (Another program that removes
  // the reservation and puts its own file there in between could still be
  // replaced; no call short of the two above can rule that out.)
  const int reservation = Open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (reservation < 0) return -1;
  (void)Close(reservation);
  if (Rename(from, to) == 0) return 0;
  RemoveKeepingErrno(*this, to);
  return -1;
}

int SystemCalls::Lstat(const char* path, struct stat* st) { return ::lstat(path, st); }

ssize_t SystemCalls::CopyFileRange(int in, off_t inOffset, int out, std::size_t count) {
  loff_t offset = inOffset;
  return RetryOnInterrupt([&] { return ::copy_file_range(in, &offset, out, nullptr, count, 0); });
}

std::string SystemCalls::CurrentDirectory() {
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  return cwd ? std::string(cwd.get()) : std::string();
}

void ReserveLargeText(std::string& text, std::size_t capacity) {
  constexpr std::uintptr_t kHugePage = 2u << 20;
  if (capacity < 4 * kHugePage) {
    text.reserve(capacity);
    return;
  }
  // Huge pages can only back whole, aligned 2 MiB of the buffer; the rest is
  // faulted in 4 KiB at a time (up to 1,000 faults at each end). A request
  // one page short of a multiple of 2 MiB has malloc map exactly that
  // multiple, which the kernel places on a 2 MiB boundary, so the whole
  // buffer can be huge pages. Costs under 2 MiB of room; where malloc or the
  // kernel work otherwise, the buffer is only less aligned.
  constexpr std::size_t kMallocPage = 4096;
  text.reserve((capacity + kMallocPage + kHugePage - 1) / kHugePage * kHugePage - kMallocPage);
  // The huge pages wholly inside the buffer, counting the pages that hold its
  // first and last byte as inside (they are the allocation's own).
  const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
  const std::uintptr_t end = begin + text.capacity() + 1;
  const std::uintptr_t firstPage = begin & ~std::uintptr_t{kMallocPage - 1};
  const std::uintptr_t endPage = (end + kMallocPage - 1) & ~std::uintptr_t{kMallocPage - 1};
  const std::uintptr_t first = firstPage % kHugePage == 0 ? firstPage : (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = endPage % kHugePage == 0 ? endPage : end & ~(kHugePage - 1);
  // Only a hint: where the kernel declines, the buffer works the same.
  if (last > first) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void ResizeLargeText(std::string& text, std::size_t size) {
  ReserveLargeText(text, size);
  text.resize(size);
}

SystemCalls& SystemCalls::Real() {
  static SystemCalls real;
  return real;
}

}  // namespace quennow
