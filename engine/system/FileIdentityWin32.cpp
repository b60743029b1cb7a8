#include <windows.h>

#include <memory>

#include "FileIdentity.h"
#include "Wtf8.h"

namespace quennow {

std::optional<std::string> FileIdentityOf(const std::string& path) {
  const auto units = Utf16FromUtf8(path, LoneSurrogates::Allowed);
  if (!units) return std::nullopt;
  const std::wstring wide(units->begin(), units->end());
  // No access asked for: a file another program holds opens all the same.
  // FILE_FLAG_BACKUP_SEMANTICS lets a folder open too.
  const HANDLE file = ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::unique_ptr<void, decltype(&::CloseHandle)> closed(file, &::CloseHandle);
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(file, &info) == 0) return std::nullopt;
  return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) + ":" +
         std::to_string(info.nFileIndexLow);
}

}  // namespace quennow
