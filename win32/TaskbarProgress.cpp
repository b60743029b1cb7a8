/*
 * Show and Clear record what was asked before trying the taskbar, so the stored state is the same
 * whether or not the interface could be had.
 */
#include "TaskbarProgress.h"

namespace quennow {

TaskbarProgress::~TaskbarProgress() {
  if (taskbar_ != nullptr) taskbar_->Release();
}

ITaskbarList3* TaskbarProgress::Taskbar() {
  if (tried_) return taskbar_;
  // Set before the attempt, so a failed creation is not repeated on every progress update.
  tried_ = true;
  void* made = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3, &made))) {
    return nullptr;
  }
  taskbar_ = static_cast<ITaskbarList3*>(made);
  if (FAILED(taskbar_->HrInit())) {
    // Released and nulled together, or the destructor would release it again.
    taskbar_->Release();
    taskbar_ = nullptr;
  }
  return taskbar_;
}

void TaskbarProgress::Show(HWND window, std::uint64_t completed, std::uint64_t total) {
  state_ = TBPF_NORMAL;
  completed_ = completed;
  total_ = total;
  if (ITaskbarList3* taskbar = Taskbar()) {
    taskbar->SetProgressState(window, TBPF_NORMAL);
    taskbar->SetProgressValue(window, completed, total);
  }
}

void TaskbarProgress::Clear(HWND window) {
  state_ = TBPF_NOPROGRESS;
  completed_ = 0;
  total_ = 0;
  if (ITaskbarList3* taskbar = Taskbar()) taskbar->SetProgressState(window, TBPF_NOPROGRESS);
}

}  // namespace quennow
