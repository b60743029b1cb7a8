#include "ApplicationWindow.h"

#include "AppTexts.h"
#include "Failure.h"
#include "WideText.h"

namespace quennow {
namespace {

constexpr wchar_t kClass[] = L"TApplication";

}  // namespace

ApplicationWindow::ApplicationWindow() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &ApplicationWindow::WindowProc;
  windowClass.hInstance = instance;
  // The taskbar button shows the program's icon.
  windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));
  windowClass.lpszClassName = kClass;
  if (!::RegisterClassExW(&windowClass) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw Failure("Cannot register the application window's class");
  }
  // Zero size, in the middle of the screen: a visible window that shows
  // nothing but its taskbar button.
  window_ = ::CreateWindowExW(0, kClass, Wide(kApplicationTitle).c_str(),
                              WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS,
                              ::GetSystemMetrics(SM_CXSCREEN) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr,
                              nullptr, instance, nullptr);
  if (window_ == nullptr) throw Failure("Cannot create the application window");
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

ApplicationWindow::~ApplicationWindow() {
  if (window_ != nullptr && ::IsWindow(window_)) {
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
  }
}

LRESULT CALLBACK ApplicationWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  const auto* self = reinterpret_cast<const ApplicationWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr && self->main_ != nullptr && ::IsWindow(self->main_)) {
    switch (message) {
      case WM_ACTIVATE:
        // Clicked on the taskbar: the main window, or the box it shows, takes
        // the activation (and so the keyboard).
        if (LOWORD(wParam) != WA_INACTIVE && !::IsIconic(window)) {
          ::SetActiveWindow(::GetLastActivePopup(self->main_));
          return 0;
        }
        break;
      case WM_CLOSE:
        // Closed from the taskbar: as if the main window's close box.
        ::PostMessageW(self->main_, WM_CLOSE, 0, 0);
        return 0;
      default:
        break;
    }
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace quennow
