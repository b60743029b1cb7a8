#include "EndingSignals.h"

#include <atomic>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>

#include <csignal>
#include <ctime>
#endif

namespace quennow {
namespace {

// Plain lock-free atomics: a signal handler may read and write them.
std::atomic<int> uncutSteps{0};
std::atomic<bool> ending{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void Pause() {
#ifdef _WIN32
  ::Sleep(1);
#else
  const timespec millisecond{0, 1000000};
  ::nanosleep(&millisecond, nullptr);
#endif
}

#ifndef _WIN32
sigset_t EndingSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
  return set;
}
#endif

}  // namespace

HeldEndingSignals::HeldEndingSignals() {
#ifndef _WIN32
  const sigset_t held = EndingSet();
  ::pthread_sigmask(SIG_BLOCK, &held, &before_);
#endif
}

HeldEndingSignals::~HeldEndingSignals() {
#ifndef _WIN32
  ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
#endif
}

UncutStep::UncutStep() {
  // Counted first, then the flag read; the handler sets the flag first, then
  // reads the count (both sequentially consistent): either this step sees
  // the process ending, or the handler sees the step and waits for it.
  uncutSteps.fetch_add(1);
  if (ending.load()) {
    uncutSteps.fetch_sub(1);
    // The handler on another thread ends the process once the count is 0;
    // this thread must not begin what it would cut.
    for (;;) Pause();
  }
}

UncutStep::~UncutStep() { uncutSteps.fetch_sub(1); }

void WaitForUncutSteps() {
  ending.store(true);
  while (uncutSteps.load() != 0) Pause();
}

bool EndingBegun() { return ending.load(); }

}  // namespace quennow
