#pragma once
// A run's progress on the window's taskbar button (ITaskbarList3). Where the
// system has no such interface the button simply shows none.

#include <windows.h>
#include <shobjidl.h>

#include <cstdint>

namespace quennow {

class TaskbarProgress {
 public:
  TaskbarProgress() = default;
  ~TaskbarProgress();
  TaskbarProgress(const TaskbarProgress&) = delete;
  TaskbarProgress& operator=(const TaskbarProgress&) = delete;

  // Shows `completed` out of `total` on the button of `window`.
  void Show(HWND window, std::uint64_t completed, std::uint64_t total);
  // Takes the progress off the button.
  void Clear(HWND window);

  // What the button was last told (tests): a state and the value shown.
  TBPFLAG State() const { return state_; }
  std::uint64_t Completed() const { return completed_; }
  std::uint64_t Total() const { return total_; }

 private:
  // Made on first use, on the window's thread (a single-threaded apartment).
  ITaskbarList3* Taskbar();

  ITaskbarList3* taskbar_ = nullptr;
  bool tried_ = false;
  TBPFLAG state_ = TBPF_NOPROGRESS;
  std::uint64_t completed_ = 0;
  std::uint64_t total_ = 0;
};

}  // namespace quennow
