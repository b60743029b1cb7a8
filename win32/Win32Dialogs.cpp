#include "Win32Dialogs.h"

#include <commdlg.h>

#include <vector>

#include "AppTexts.h"
#include "OpenDialogResult.h"
#include "WideText.h"

namespace quennow {
namespace {

// The classic dialog's result buffer: 65,519 characters and two more for the
// terminators. A choice that does not fit fails the dialog, like a cancel.
constexpr std::size_t kChoiceBufferLength = 65'519 + 2;

// Gives the focus back, once a box has closed, to the control that had it:
// the owner is enabled again but no control of it has the focus, and typed
// keys would go nowhere.
class FocusKept {
 public:
  FocusKept() : control_(::GetFocus()) {}
  ~FocusKept() {
    if (control_ != nullptr && ::IsWindow(control_) && ::IsWindowEnabled(control_)) ::SetFocus(control_);
  }
  FocusKept(const FocusKept&) = delete;
  FocusKept& operator=(const FocusKept&) = delete;

 private:
  HWND control_;
};

}  // namespace

void Win32Dialogs::Notice(std::string_view text) {
  // Owned by the main window, which it disables while it is up and which is
  // active again once it closes: the next click reaches it.
  const FocusKept focus;
  ::MessageBoxW(owner_, Wide(text).c_str(), Wide(kApplicationTitle).c_str(), MB_OK | Modality());
}

void Win32Dialogs::Error(std::string_view text) {
  const FocusKept focus;
  ::MessageBoxW(owner_, Wide(text).c_str(), Wide(kApplicationTitle).c_str(), MB_OK | MB_ICONSTOP | Modality());
}

UINT Win32Dialogs::Modality() const {
  // Before the main window exists a box stands alone and holds the thread's
  // other windows.
  return owner_ == nullptr ? MB_TASKMODAL : MB_APPLMODAL;
}

bool Win32Dialogs::Question(std::string_view text, std::string_view caption) {
  const FocusKept focus;
  return ::MessageBoxW(owner_, Wide(text).c_str(), Wide(caption).c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

std::optional<std::vector<std::string>> Win32Dialogs::ChooseFiles(const FileChoice& choice) {
  const FocusKept focus;
  std::vector<wchar_t> buffer(kChoiceBufferLength, L'\0');
  lastChoice_.copy(buffer.data(), std::min(lastChoice_.size(), kChoiceBufferLength - 2));
  const std::wstring title = Wide(choice.title);
  // One file type: its description, its pattern, and the list's end.
  std::wstring filter = Wide(choice.typeName);
  filter += L'\0';
  filter += Wide(choice.pattern);
  filter += L'\0';

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner_;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = static_cast<DWORD>(kChoiceBufferLength - 2);
  dialog.lpstrTitle = title.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_ENABLESIZING;
  if (!::GetOpenFileNameW(&dialog)) return std::nullopt;

  std::vector<std::string> paths;
  for (const std::u16string& path :
       OpenDialogPaths(std::u16string_view(reinterpret_cast<const char16_t*>(buffer.data()), buffer.size()))) {
    paths.push_back(Wtf8FromUtf16(path));
  }
  if (!paths.empty()) lastChoice_ = Wide(paths.front());
  return paths;
}

}  // namespace quennow
