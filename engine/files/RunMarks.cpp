#include "RunMarks.h"

#include <fcntl.h>

#include <cerrno>

#include "FileDescriptor.h"

namespace quennow {
namespace {

const char* MarkText(RunMade what) { return what == RunMade::Backup ? "backup" : "hidden"; }

// The errors with which a file system says it keeps no such attributes.
bool MarksUnsupported(int error) { return error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS; }

}  // namespace

bool MarkAsMadeByRun(int fd, RunMade what, SystemCalls& sys) {
  const int saved = errno;
  const bool marked = sys.SetRunMark(fd, MarkText(what)) == 0;
  errno = saved;
  return marked;
}

void UnmarkMadeByRun(int fd, SystemCalls& sys) {
  const int saved = errno;
  (void)sys.RemoveRunMark(fd);
  errno = saved;
}

bool MayBeMadeByRun(int fd, const struct stat& st, RunMade what, SystemCalls& sys) {
  std::string mark;
  if (sys.RunMarkOf(fd, mark) == 0) return mark == MarkText(what);
  if (MarksUnsupported(errno)) return true;
#ifdef S_IWUSR
  // Unmarked: a run could not have marked a file its owner may not write.
  return errno == ENODATA && (st.st_mode & S_IWUSR) == 0;
#else
  (void)st;
  return false;
#endif
}

bool MayBeMadeByRun(int dir, const std::string& name, RunMade what, SystemCalls& sys) {
  const int fd = sys.Openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  const FileDescriptor file(sys, fd);
  struct stat st {};
  return sys.Fstat(fd, &st) == 0 && MayBeMadeByRun(fd, st, what, sys);
}

}  // namespace quennow
