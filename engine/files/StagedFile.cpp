#include "StagedFile.h"

#include <fcntl.h>

#ifndef _WIN32
#include <sys/file.h>
#else
#define LOCK_EX 2
#define LOCK_NB 4
#endif

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "SystemErrorWin32.h"
#endif

#include "Failure.h"
#include "FailureText.h"
#include "RunMarks.h"

namespace quennow {
namespace {

// Opens a new file under a fresh hidden name, registered for removal on a
// signal before it exists, so that no moment is left in which a signal
// could leave it behind; EEXIST only means the name was taken.
int CreateExclusively(SystemCalls& sys, int dir, mode_t mode, std::string& name,
                      std::optional<RegisteredTemporary>& registered) {
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    name = FreshTemporaryName();
    registered.emplace(dir, name);
    const int fd = sys.Openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0) return fd;
    registered.reset();
    if (errno != EEXIST) return -1;
  }
  return -1;  // errno is EEXIST
}

// The errors of a copy that reached the disk and failed there, as opposed to
// a kernel or file system that cannot copy this way at all.
bool IsFailedWrite(int error) {
#ifdef EDQUOT
  if (error == EDQUOT) return true;
#endif
  return error == ENOSPC || error == EFBIG || error == EIO;
}

// The errors with which a file system says it cannot make a file without a
// name; any other error is the folder's own answer, which a named file
// would get too.
bool UnnamedUnsupported(int error) {
  return error == EOPNOTSUPP || error == ENOTSUP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

// Whether a removal failed because another program has the file open: only
// Windows refuses that, with a sharing or access error.
bool HeldElsewhere(int error) {
#ifdef _WIN32
  const DWORD code = Win32CodeOfErrorNumber(error);
  return code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED || code == ERROR_LOCK_VIOLATION;
#else
  (void)error;
  return false;
#endif
}
// 2 seconds in all, in steps of 20 ms.
constexpr int kRemovalAttempts = 100;

// Whether a named new file stays open until it has its path, and takes it
// through its handle. On Windows the open file (no sharing) is what keeps
// it from a second run's clean-up; on POSIX that is the lock on a
// descriptor of its own, and the file is renamed by its name.
#ifdef _WIN32
constexpr bool kHeldOpenUntilPlaced = true;
#else
constexpr bool kHeldOpenUntilPlaced = false;
#endif

// Gives the new file (open as `fd`) the original's owner, group and bits,
// like sed -i: owner first (which may clear set-id bits), then the bits.
// Either may be refused to an ordinary user; the file is still written.
// The set-id bits are kept only where the owner and group are too, so that
// no run ever makes a program that runs as someone it did not run as
// before. What the new file has already (most often all of it: the run's
// own file, created with the original's bits) is not set again.
void KeepOwnership(SystemCalls& sys, int fd, const FileOwnership& keep) {
#ifdef _WIN32
  // No numeric owner; the bits stand for the read-only attribute alone.
  (void)sys.Fchmod(fd, keep.mode & 07777);
#else
  struct stat made {};
  const bool known = sys.Fstat(fd, &made) == 0;
  const bool ownerKept = (known && made.st_uid == keep.owner && made.st_gid == keep.group) ||
                         sys.Fchown(fd, keep.owner, keep.group) == 0;
  mode_t mode = keep.mode & 07777;
  if (!ownerKept) mode &= static_cast<mode_t>(~(S_ISUID | S_ISGID));
  // The bits the file was created with lack what the umask took, and
  // never the set-id bits.
  if (!known || (made.st_mode & 07777) != mode) (void)sys.Fchmod(fd, mode);
#endif
}

}  // namespace

StagedFile::StagedFile(const FileSite& site, const std::optional<FileOwnership>& keep, int attributesOf,
                       SystemCalls& sys)
    : sys_(sys), site_(site), file_(sys, -1), lock_(sys, -1) {
  const mode_t createMode = keep ? (keep->mode & 0777) : 0666;
  int fd = sys.OpenUnnamed(site.Folder(), createMode);
  if (fd < 0 && UnnamedUnsupported(errno)) {
    fd = CreateExclusively(sys, site.Folder(), createMode, name_, registered_);
  }
  if (fd < 0) throw Failure(CannotCreateText(site.Path(), errno, sys));
  file_.Reset(fd);
  if (!name_.empty()) {
    // A later run removes a named file of this form only when a run made it
    // (RunMarks.h) and nobody holds its lock. The lock is held on a
    // descriptor of its own, kept until the file has its path: the writing
    // one is closed before that (Finish), and a lock dies with the
    // descriptor that took it. On Windows the writing handle itself stays
    // open until then, which is the lock there.
    (void)MarkAsMadeByRun(fd, RunMade::HiddenFile, sys);
    if (!kHeldOpenUntilPlaced) {
      lock_.Reset(sys.Openat(site.Folder(), name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0));
      if (lock_.Get() >= 0) (void)sys.Flock(lock_.Get(), LOCK_EX | LOCK_NB);
    }
  }
  if (keep) KeepOwnership(sys, fd, *keep);
  // Last, so that an access control list sets the group bits' mask itself.
  if (attributesOf >= 0 && sys.CopyExtendedAttributes(attributesOf, fd) != 0) {
    throw Failure(CannotCreateText(site.Path(), errno, sys));
  }
}

StagedFile::~StagedFile() {
  // Closed first: Windows removes no file that is open. A file without a
  // name vanishes as it is closed.
  file_.Reset(-1);
  lock_.Reset(-1);
  if (placed_ || name_.empty()) return;
  for (int attempt = 0; sys_.Unlinkat(site_.Folder(), name_.c_str()) != 0 && HeldElsewhere(errno); ++attempt) {
    // Another program (a virus scanner, a search indexer) may hold a new
    // file open for a moment; what a stop or a failure discards is gone
    // before the user is told. Past that, the next run in the folder
    // removes it.
    if (attempt == kRemovalAttempts) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void StagedFile::Write(const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = sys_.Write(file_.Get(), data + done, size - done);
    if (n <= 0) throw Failure(StreamWriteText(site_.Path(), n == 0 ? ENOSPC : errno, sys_));
    done += static_cast<std::size_t>(n);
  }
}

void StagedFile::CopyFrom(int in, off_t offset, off_t length) {
  off_t done = 0;
  // Without the kernel's copy: through a buffer, which only a file system
  // or kernel lacking copy_file_range ever needs.
  std::vector<char> buffer;
  while (done < length) {
    const off_t left = length - done;
    const std::size_t want = left > (off_t{1} << 30) ? std::size_t{1} << 30 : static_cast<std::size_t>(left);
    if (buffer.empty()) {
      const ssize_t n = sys_.CopyFileRange(in, offset + done, file_.Get(), want);
      if (n > 0) {
        done += n;
        continue;
      }
      if (n == 0) throw Failure(StreamReadText(site_.Path(), 0, sys_));
      if (IsFailedWrite(errno)) throw Failure(StreamWriteText(site_.Path(), errno, sys_));
      buffer.resize(std::size_t{1} << 20);
    }
    const std::size_t chunk = want < buffer.size() ? want : buffer.size();
    const ssize_t n = sys_.Pread(in, buffer.data(), chunk, offset + done);
    if (n <= 0) throw Failure(StreamReadText(site_.Path(), n == 0 ? 0 : errno, sys_));
    Write(buffer.data(), static_cast<std::size_t>(n));
    done += n;
  }
}

void StagedFile::Finish(bool durable) {
  if (kHeldOpenUntilPlaced && !name_.empty()) {
    // Kept open until it has its path (PlaceAs). Its flush is what reports
    // a late write error there (closing a handle reports none), so that
    // one refuses the file before it takes the path.
    if (sys_.Fsync(file_.Get()) != 0) throw Failure(StreamWriteText(site_.Path(), errno, sys_));
    return;
  }
  if (durable && sys_.Fsync(file_.Get()) != 0) throw Failure(StreamWriteText(site_.Path(), errno, sys_));
  // A file without a name must stay open to be named; one with a name is
  // closed now, so that a failed close (a network file system's late write
  // error) refuses the file before it takes the path.
  if (!name_.empty() && !file_.Close()) throw Failure(StreamWriteText(site_.Path(), errno, sys_));
}

int StagedFile::PlaceAs(const std::string& name, bool replace) {
  const int dir = site_.Folder();
  if (name_.empty()) {
    if (!replace) {
      if (sys_.LinkUnnamed(file_.Get(), dir, name.c_str()) != 0) return errno;
      placed_ = true;
      return 0;
    }
    // No call gives a nameless file a name that is taken: it gets a hidden
    // one first, for the moment until the rename.
    std::string hidden;
    for (int attempt = 0;; ++attempt) {
      hidden = FreshTemporaryName();
      registered_.emplace(dir, hidden);
      if (sys_.LinkUnnamed(file_.Get(), dir, hidden.c_str()) == 0) break;
      const int error = errno;
      registered_.reset();
      if (error != EEXIST || attempt == 100) return error;
    }
    name_ = hidden;
  }
  if (kHeldOpenUntilPlaced) {
    if (sys_.RenameOpenFile(file_.Get(), dir, name_.c_str(), name.c_str(), replace) != 0) return errno;
    placed_ = true;
    // Until it is closed, nobody else could open the file at its path.
    file_.Reset(-1);
    return 0;
  }
  const int result =
      replace ? sys_.Renameat(dir, name_.c_str(), name.c_str()) : sys_.RenameNoReplace(dir, name_.c_str(), name.c_str());
  if (result != 0) return errno;
  placed_ = true;
  return 0;
}

}  // namespace quennow
