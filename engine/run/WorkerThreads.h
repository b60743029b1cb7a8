#pragma once
// Threads that work until they are told to stop, for the classes that hand
// them work (ParallelRun.cpp, PieceConversion.cpp, BackgroundLook.h).

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "EndingSignals.h"

namespace quennow {

class WorkerThreads {
 public:
  WorkerThreads() = default;
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;
  // A class that derives from this must call Stop() in its own destructor,
  // before the members its threads use are gone.
  ~WorkerThreads() { Stop(); }

 protected:
  // Starts `count` threads running work(), which waits on `wanted_` under
  // `mutex_` and returns once `stopping_` is set. When a thread cannot be
  // started, those that were are stopped and the failure is raised. The
  // threads hold Ctrl-C and the like from birth: only the thread that puts
  // files in place may take them (EndingSignals.h).
  void Start(unsigned count, const std::function<void()>& work) {
    threads_.reserve(count);
    const HeldEndingSignals heldByNewThreads;
    try {
      for (unsigned j = 0; j < count; ++j) threads_.emplace_back(work);
    } catch (...) {
      Stop();
      throw;
    }
  }

  // Tells the threads to stop and waits for them.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wanted_.notify_all();
    Join();
  }

  // Waits for the threads to return of themselves.
  void Join() {
    for (std::thread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

  // With `lock` held on `mutex_`: until done(), takes the work of `queue`
  // on the calling thread by next(lock) while it holds some, rather than sit
  // idle while the threads do, and waits for `changed` while it is empty.
  template <typename Queue, typename Done, typename Next>
  static void HelpUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, const Queue& queue,
                        Done done, Next next) {
    while (!done()) {
      if (queue.empty()) {
        changed.wait(lock, [&] { return done() || !queue.empty(); });
      } else {
        next(lock);
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable wanted_;  // work is there, or the threads are to stop
  bool stopping_ = false;

 private:
  std::vector<std::thread> threads_;
};

}  // namespace quennow
