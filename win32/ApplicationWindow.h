#pragma once
// The application's own top-level window, as the platform this program comes
// from has one: titled "Quennow", never larger than nothing, it owns the
// main window and carries the taskbar button, so that the taskbar shows the
// application's title while the main window shows its own caption.
// Minimising the main window minimises this one (which hides the windows it
// owns); the taskbar button brings them back.

#include <windows.h>

namespace quennow {

class ApplicationWindow {
 public:
  // Throws Failure when the window cannot be made.
  ApplicationWindow();
  ~ApplicationWindow();
  ApplicationWindow(const ApplicationWindow&) = delete;
  ApplicationWindow& operator=(const ApplicationWindow&) = delete;

  HWND Handle() const { return window_; }
  // The main window, to which activation and a close from the taskbar go.
  void SetMain(HWND main) { main_ = main; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

  HWND window_ = nullptr;
  HWND main_ = nullptr;
};

}  // namespace quennow
