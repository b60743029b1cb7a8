#pragma once
// The window's boxes and the open dialog, drawn by the system: MessageBoxW
// and GetOpenFileNameW. On Chinese Windows the system itself labels the
// buttons 确定, 是 and 否.

#include <windows.h>

#include <string>

#include "UserDialogs.h"

namespace quennow {

class Win32Dialogs final : public UserDialogs {
 public:
  // The window that owns every box and the open dialog; until it is set
  // they stand on their own.
  void SetOwner(HWND owner) { owner_ = owner; }

  void Notice(std::string_view text) override;
  void Error(std::string_view text) override;
  bool Question(std::string_view text, std::string_view caption) override;
  std::optional<std::vector<std::string>> ChooseFiles(const FileChoice& choice) override;

 private:
  UINT Modality() const;

  HWND owner_ = nullptr;
  // After a successful choice the dialog suggests its first file next time.
  // Held in memory only: nothing is written anywhere.
  std::wstring lastChoice_;
};

}  // namespace quennow
