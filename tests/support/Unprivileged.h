#pragma once
// Runs a piece of a test in a child process without root's rights, so that
// permission bits apply (CI runs as root, which ignores them).

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace quennow::testing {

// The user id root drops to: "nobody" on Debian.
inline constexpr uid_t kUnprivilegedId = 65534;

// Runs `action` in a child process (so that what it changes of the
// process, its rights or its mounts, stays there) and returns the text it
// returned.
inline std::string RunInChild(const std::function<std::string()>& action) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::close(pipeEnds[0]);
    std::string result;
    try {
      result = action();
    } catch (const std::exception& e) {
      result = std::string("unexpected exception: ") + e.what();
    }
    (void)!::write(pipeEnds[1], result.data(), result.size());
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  std::string result;
  char buffer[512];
  ssize_t n;
  while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) result.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return result;
}

// Runs `action` as an ordinary user and returns the text it returned.
inline std::string RunUnprivileged(const std::function<std::string()>& action) {
  return RunInChild([&]() -> std::string {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedId) != 0 ||
                             ::setuid(kUnprivilegedId) != 0)) {
      return "could not drop privileges";
    }
    return action();
  });
}

}  // namespace quennow::testing
