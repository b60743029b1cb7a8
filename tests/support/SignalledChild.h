#pragma once
// A run in a child process that takes Ctrl-C, SIGTERM and SIGHUP as the
// programs do, signalled while it works; and a system whose step that gives
// a new file its path is slow, so that the signal falls between a file's two
// renames far more often than it would by chance.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "ProcessSetUp.h"
#include "SystemCalls.h"

namespace quennow::testing {

class SlowPlacingSystemCalls final : public SystemCalls {
 public:
  int LinkUnnamed(int fd, int dir, const char* name) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return SystemCalls::LinkUnnamed(fd, dir, name);
  }
};

// Runs `run` in a forked child set up as the programs are (SetUpProcess),
// sends it `signal` after `delay`, and returns the child's wait status.
inline int RunChildAndSignal(const std::function<int()>& run, int signal, std::chrono::microseconds delay) {
  const pid_t child = ::fork();
  if (child == 0) {
    SetUpProcess();
    ::_exit(run());
  }
  std::this_thread::sleep_for(delay);
  ::kill(child, signal);
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

}  // namespace quennow::testing
