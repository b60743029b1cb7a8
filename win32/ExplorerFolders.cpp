#include "ExplorerFolders.h"

#include <windows.h>
#include <shellapi.h>

#include "Failure.h"
#include "WideText.h"

namespace quennow {

void ExplorerFolders::ShowInFolder(const std::string& path) {
  const std::wstring given = Wide(path);
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) throw Failure("打不开文件夹：" + path);
    if (length < full.size()) {
      full.resize(length);
      break;
    }
    full.resize(length);
  }
  // Explorer opens the folder with the file selected; for a file that is
  // gone it opens the folder alone.
  const std::wstring arguments = L"/select,\"" + full + L"\"";
  const auto started = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(nullptr, L"open", L"explorer.exe", arguments.c_str(), nullptr, SW_SHOWNORMAL));
  if (started <= 32) throw Failure("打不开文件夹：" + Utf8Of(full));
}

}  // namespace quennow
