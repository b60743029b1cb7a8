#include "StagedFile.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <vector>

#include "Failure.h"
#include "FailureText.h"

namespace quennow {
namespace {

// The folder part of a path, with its closing separator ("" for a bare name).
std::string FolderOf(const std::string& path) {
#ifdef _WIN32
  const std::size_t slash = path.find_last_of("/\\:");
#else
  const std::size_t slash = path.rfind('/');
#endif
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A name unlikely to be taken, short enough for any folder: the file's own
// name could be as long as a name may be, so it is not part of it.
std::string StagingName(const std::string& folder) {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(generator()));
  return folder + ".quennow-" + suffix + ".tmp";
}

// Opens a new file under a fresh name; EEXIST only means the name was taken.
int CreateExclusively(SystemCalls& sys, const std::string& folder, mode_t mode, std::string& name) {
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    name = StagingName(folder);
    const int fd = sys.Open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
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

}  // namespace

StagedFile::StagedFile(const std::string& path, const std::optional<FileOwnership>& keep, SystemCalls& sys)
    : sys_(sys), path_(path), file_(sys, -1) {
  const mode_t createMode = keep ? (keep->mode & 0777) : 0666;
  const int fd = CreateExclusively(sys, FolderOf(path), createMode, name_);
  if (fd < 0) throw Failure(CannotCreateText(path, errno, sys));
  file_.Reset(fd);
  if (keep) {
    // Like sed -i: owner first (which may clear set-id bits), then the bits.
    // Either may be refused to an ordinary user; the file is still written.
    (void)sys.Fchown(fd, keep->owner, keep->group);
    (void)sys.Fchmod(fd, keep->mode & 07777);
  }
}

StagedFile::~StagedFile() {
  if (placed_) return;
  file_.Reset(-1);
  (void)sys_.Unlink(name_.c_str());
}

void StagedFile::Write(const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = sys_.Write(file_.Get(), data + done, size - done);
    if (n <= 0) throw Failure("Stream write error");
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
      if (n == 0) throw Failure("Stream read error");
      if (IsFailedWrite(errno)) throw Failure("Stream write error");
      buffer.resize(std::size_t{1} << 20);
    }
    const std::size_t chunk = want < buffer.size() ? want : buffer.size();
    const ssize_t n = sys_.Pread(in, buffer.data(), chunk, offset + done);
    if (n <= 0) throw Failure("Stream read error");
    Write(buffer.data(), static_cast<std::size_t>(n));
    done += n;
  }
}

void StagedFile::Finish() {
  if (!file_.Close()) throw Failure("Stream write error");
}

void StagedFile::MoveOnto() {
  if (sys_.Rename(name_.c_str(), path_.c_str()) != 0) throw Failure(CannotCreateText(path_, errno, sys_));
  placed_ = true;
}

}  // namespace quennow
