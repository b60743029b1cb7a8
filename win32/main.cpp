// Quennow.exe: the window program on Windows. The command line, the paths
// and the texts stay UTF-16 up to the engine, which takes them as UTF-8
// (WTF-8 for names with a lone surrogate half).

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <exception>

#include "AnsiCodePage.h"
#include "AppTexts.h"
#include "BannerRules.h"
#include "CommandLine.h"
#include "FailureText.h"
#include "Form1.h"
#include "WideText.h"
#include "Win32Dialogs.h"

namespace {

// COM on the program's one thread, as a single-threaded apartment: the open
// dialog's shell parts need it.
class ComApartment {
 public:
  ComApartment() : initialised_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComApartment() {
    if (initialised_) ::CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool initialised_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
  using namespace quennow;
  const ComApartment com;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  Win32Dialogs dialogs;
  try {
    // The system's code page, or the one QUENNOW_CODEPAGE names (54936 for
    // GB18030, which Windows never has as its own).
    const AnsiCodePage page = AnsiCodePage::Open(
        WindowCodePage(ProcessEnvironment, static_cast<int>(::GetACP())));
    TForm1 Form1(page, dialogs, ::GetCommandLineW(), Wide(std::string_view(kBannerUrl)));
    dialogs.SetOwner(Form1.Handle());
    Form1.Show(showCommand);
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
      // Tab and the arrow keys move between the controls as in a dialog.
      if (!::IsDialogMessageW(Form1.Handle(), &message)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
      }
    }
    return static_cast<int>(message.wParam);
  } catch (...) {
    // The window could not be built; nothing has been touched.
    const std::wstring text = Wide(UserMessageOf(std::current_exception()));
    ::MessageBoxW(nullptr, text.c_str(), Wide(kApplicationTitle).c_str(), MB_OK | MB_ICONSTOP);
    return 1;
  }
}
