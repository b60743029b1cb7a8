#pragma once
// The signals that end a run early (Ctrl-C, SIGTERM, SIGHUP; on Windows the
// console's Ctrl-C, Ctrl-Break and close events), and the steps they must
// never cut in two.
//
// A signal sent to the process goes to any one of its threads that does not
// hold it, so holding it on the committing thread alone protects nothing
// once there are workers. Two things together make every thread safe:
// - Threads the program starts for work hold the signals from birth
//   (HeldEndingSignals around their creation: a thread inherits the mask of
//   the thread that creates it), so they are not picked.
// - Whatever thread does take one (the window's own thread, a toolkit's
//   thread) first waits until no uncut step is under way and bars new ones
//   (WaitForUncutSteps, from the handler), and only then ends the process.

#ifndef _WIN32
#include <csignal>
#endif

namespace quennow {

// While one lives, SIGINT, SIGTERM and SIGHUP wait on this thread, and on
// the threads it starts meanwhile.
class HeldEndingSignals {
 public:
  HeldEndingSignals();
  HeldEndingSignals(const HeldEndingSignals&) = delete;
  HeldEndingSignals& operator=(const HeldEndingSignals&) = delete;
  ~HeldEndingSignals();

 private:
#ifndef _WIN32
  sigset_t before_;  // the thread's own mask, restored after
#endif
};

// A step that must run whole (the two renames that put a file in place):
// while one lives, the signals wait on this thread, and a handler that runs
// on any other thread waits for it to end before it ends the process. Once
// the process is ending, a new step never begins: its thread waits for the
// end instead.
class UncutStep {
 public:
  UncutStep();
  UncutStep(const UncutStep&) = delete;
  UncutStep& operator=(const UncutStep&) = delete;
  ~UncutStep();

 private:
  HeldEndingSignals held_;
};

// Called by a handler of the ending signals before it ends the process: bars
// new uncut steps and returns once none is under way. Safe in a signal
// handler (atomics and nanosleep only).
void WaitForUncutSteps();

// Whether a handler has begun to end the process (WaitForUncutSteps was
// called): a test that raises a signal or console event inside an uncut
// step lets the step go on only once the handler waits for it.
bool EndingBegun();

}  // namespace quennow
