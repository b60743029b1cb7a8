#pragma once
// The real system, except that opening one chosen file for reading waits
// while the test holds it: a window's run then stands at that file until the
// test lets it go, and the test knows which files a stop leaves untouched.

#include <fcntl.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "SystemCalls.h"

namespace quennow::testing {

class GatedSystemCalls final : public SystemCalls {
 public:
  // Opens of `path` for reading wait from now until Release().
  void Hold(std::string path) {
    const std::lock_guard lock(mutex_);
    held_ = std::move(path);
    reached_ = false;
  }
  void Release() {
    const std::lock_guard lock(mutex_);
    held_.clear();
    changed_.notify_all();
  }
  // Waits until the run stands at the held file; false if it never comes.
  bool WaitUntilReached(std::chrono::seconds patience = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, patience, [&] { return reached_; });
  }

  // A run opens a file by its name in its folder: the held path is matched
  // by its last name.
  int Openat(int dir, const char* name, int flags, mode_t mode) override {
    if (!(flags & O_CREAT)) {
      std::unique_lock lock(mutex_);
      if (!held_.empty() && IsHeld(name)) {
        reached_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !IsHeld(name); });
      }
    }
    return SystemCalls::Openat(dir, name, flags, mode);
  }

 private:
  bool IsHeld(const std::string& name) const {
    return !held_.empty() && held_.size() > name.size() && held_.ends_with(name) &&
           (held_[held_.size() - name.size() - 1] == '/' || held_[held_.size() - name.size() - 1] == '\\');
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::string held_;
  bool reached_ = false;
};

}  // namespace quennow::testing
