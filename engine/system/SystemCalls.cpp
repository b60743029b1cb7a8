#include "SystemCalls.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace quennow {
namespace {

template <typename Call>
auto RetryOnInterrupt(Call call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

// The errors with which a file system says it lacks RENAME_NOREPLACE.
bool NoReplaceUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP; }

// Undoes a half-done step without losing the errno that made it fail.
void RemoveKeepingErrno(SystemCalls& sys, int dir, const char* name) {
  const int saved = errno;
  (void)sys.Unlinkat(dir, name);
  errno = saved;
}

// The access control list's attribute: the one whose loss would widen access.
constexpr const char* kAccessList = "system.posix_acl_access";

// The attribute in which a run marks what it made.
constexpr const char* kRunMark = "user.quennow.made";

// The names of a file's extended attributes, NUL-separated; empty where
// the file system has none.
std::vector<char> AttributeNames(int fd) {
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size <= 0) return {};
    std::vector<char> names(static_cast<std::size_t>(size));
    const ssize_t got = ::flistxattr(fd, names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      return names;
    }
    if (errno != ERANGE) return {};  // ERANGE: an attribute came meanwhile
  }
}

}  // namespace

bool LinkUnsupported(int error) {
  return error == EPERM || error == ENOSYS || error == ENOTSUP || error == EMLINK || error == EOPNOTSUPP;
}

bool IsReservation(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_size == 0 && (st.st_mode & 07777) == 0; }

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

int SystemCalls::Fsync(int fd) { return RetryOnInterrupt([&] { return ::fsync(fd); }); }

int SystemCalls::Flock(int fd, int operation) { return RetryOnInterrupt([&] { return ::flock(fd, operation); }); }

int SystemCalls::CopyExtendedAttributes(int from, int to) {
  const std::vector<char> names = AttributeNames(from);
  std::vector<char> value;
  for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
    const char* name = names.data() + at;
    // The new file is not what a run made of the old one: its mark stays behind.
    if (std::strcmp(name, kRunMark) == 0) continue;
    const bool accessList = std::strcmp(name, kAccessList) == 0;
    const ssize_t size = ::fgetxattr(from, name, nullptr, 0);
    ssize_t got = -1;
    if (size >= 0) {
      value.resize(static_cast<std::size_t>(size));
      got = ::fgetxattr(from, name, value.data(), value.size());
    }
    if (got < 0 || ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(got), 0) != 0) {
      // security.* and trusted.* need privileges the run may lack; the
      // file system decides those, and losing them widens nothing.
      if (accessList) return -1;
    }
  }
  return 0;
}

int SystemCalls::SetRunMark(int fd, const char* what) {
  return ::fsetxattr(fd, kRunMark, what, std::strlen(what), 0);
}

int SystemCalls::RemoveRunMark(int fd) { return ::fremovexattr(fd, kRunMark); }

int SystemCalls::RunMarkOf(int fd, std::string& what) {
  char value[64];
  const ssize_t size = ::fgetxattr(fd, kRunMark, value, sizeof value);
  if (size < 0) {
    // A value this long was never written by a run.
    if (errno == ERANGE) errno = ENODATA;
    return -1;
  }
  what.assign(value, static_cast<std::size_t>(size));
  return 0;
}

int SystemCalls::OpenFolder(const char* path) {
  // O_PATH: a folder the user may search but not list still serves.
  return RetryOnInterrupt([&] { return ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC); });
}

int SystemCalls::OpenFolderAt(int dir, const char* name) {
  if (std::strchr(name, '/') != nullptr) {
    // Every level in one call, where the kernel has openat2 (Linux 5.6).
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
    const long fd = RetryOnInterrupt([&] { return ::syscall(SYS_openat2, dir, name, &how, sizeof how); });
    if (fd < 0 && errno == EPERM) errno = ENOSYS;  // a sandbox that refuses the call
    return static_cast<int>(fd);
  }
  const int fd = RetryOnInterrupt(
      [&] { return ::openat(dir, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
  if (fd >= 0 || errno != ENOTDIR) return fd;
  // O_PATH with O_NOFOLLOW finds the link itself, which is no folder: say
  // what stands there, as openat2's RESOLVE_NO_SYMLINKS would.
  struct stat st {};
  if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) errno = ELOOP;
  return -1;
}

int SystemCalls::Openat(int dir, const char* name, int flags, mode_t mode) {
  return RetryOnInterrupt([&] { return ::openat(dir, name, flags, mode); });
}

int SystemCalls::Fstatat(int dir, const char* name, struct stat* st) {
  return ::fstatat(dir, name, st, AT_SYMLINK_NOFOLLOW);
}

int SystemCalls::OpenUnnamed(int dir, mode_t mode) {
#ifdef O_TMPFILE
  return RetryOnInterrupt([&] { return ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); });
#else
  (void)dir;
  (void)mode;
  errno = EOPNOTSUPP;
  return -1;
#endif
}

int SystemCalls::LinkUnnamed(int fd, int dir, const char* name) {
  // Through /proc: AT_EMPTY_PATH would need a privilege ordinary users lack.
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  return ::linkat(AT_FDCWD, self, dir, name, AT_SYMLINK_FOLLOW);
}

int SystemCalls::Renameat2(int dir, const char* from, const char* to, unsigned flags) {
  return ::renameat2(dir, from, dir, to, flags);
}

int SystemCalls::Renameat(int dir, const char* from, const char* to) { return ::renameat(dir, from, dir, to); }

int SystemCalls::Linkat(int dir, const char* from, const char* to) { return ::linkat(dir, from, dir, to, 0); }

int SystemCalls::Unlinkat(int dir, const char* name) { return ::unlinkat(dir, name, 0); }

// Whether a hidden file is held is told by its lock here (IsStale), before.
int SystemCalls::UnlinkUnused(int dir, const char* name) { return Unlinkat(dir, name); }

int SystemCalls::RenameOpenFile(int, int, const char*, const char*, bool) {
  errno = ENOSYS;  // a descriptor names no path here
  return -1;
}

std::vector<std::string> SystemCalls::NamesInFolder(int dir) {
  std::vector<std::string> names;
  // A listing of its own: the folder may be open for names only (O_PATH).
  const int listing = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return names;
  DIR* entries = ::fdopendir(listing);
  if (entries == nullptr) {
    ::close(listing);
    return names;
  }
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(entries);  // closes `listing`
  return names;
}

int SystemCalls::RenameNoReplace(int dir, const char* from, const char* to) {
  // rename() alone would silently replace the target.
  if (Renameat2(dir, from, to, RENAME_NOREPLACE) == 0) return 0;
  if (!NoReplaceUnsupported(errno)) return -1;

  // link() fails with EEXIST on an existing target. Linux links a symlink
  // itself, not what it points to, just as a rename moves the link.
  if (Linkat(dir, from, to) == 0) {
    if (Unlinkat(dir, from) == 0) return 0;
    RemoveKeepingErrno(*this, dir, to);
    return -1;
  }
  if (!LinkUnsupported(errno)) return -1;

  // Neither: take the name first, exclusively, so that the rename can only
  // ever replace the empty file made here. It has no permission bits, so
  // that one left by a run killed at this moment is never taken for a
  // backup (IsReservation). (Another program that removes the reservation
  // and puts its own file there in between could still be replaced; no
  // call short of the two above can rule that out.)
  const int reservation = Openat(dir, to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0);
  if (reservation < 0) return -1;
  (void)Close(reservation);
  if (Renameat(dir, from, to) == 0) return 0;
  RemoveKeepingErrno(*this, dir, to);
  return -1;
}

ssize_t SystemCalls::CopyFileRange(int in, off_t inOffset, int out, std::size_t count) {
  loff_t offset = inOffset;
  return RetryOnInterrupt([&] { return ::copy_file_range(in, &offset, out, nullptr, count, 0); });
}

std::string SystemCalls::CurrentDirectory() {
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  return cwd ? std::string(cwd.get()) : std::string();
}

SystemCalls& SystemCalls::Real() {
  static SystemCalls real;
  return real;
}

}  // namespace quennow
