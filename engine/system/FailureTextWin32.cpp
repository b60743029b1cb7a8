// The Windows forms of a failure's path and reason (the rest of the failure
// texts are in FailureText.cpp).

#include <windows.h>

#include <cstring>
#include <memory>

#include "FailureText.h"
#include "SystemErrorWin32.h"
#include "Wtf8.h"

namespace quennow {
namespace {

std::u16string_view Units(const wchar_t* s, std::size_t n) {
  return std::u16string_view(reinterpret_cast<const char16_t*>(s), n);
}

}  // namespace

// What the system itself makes of the path (GetFullPathNameW): relative to
// the current directory and drive, "." and ".." folded, "/" turned into "\".
// `sys` is not asked: the system's own rule includes the current directory
// of each drive, which only it knows.
std::string FullPath(const std::string& path, SystemCalls&) {
  if (path.empty()) return path;
  const auto units = Utf16FromUtf8(path, LoneSurrogates::Allowed);
  if (!units) return path;
  const std::wstring wide(units->begin(), units->end());
  const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return path;
  return Wtf8FromUtf16(Units(full.data(), length));
}

std::string ErrorReason(int errorNumber) {
  const DWORD code = Win32CodeOfErrorNumber(errorNumber);
  std::string reason;
  wchar_t* text = nullptr;
  // In the user's language: on Chinese Windows the reasons are Chinese.
  const DWORD length = code == 0 ? 0
                                 : ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                                        FORMAT_MESSAGE_IGNORE_INSERTS,
                                                    nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  const std::unique_ptr<wchar_t, decltype(&::LocalFree)> owned(text, &::LocalFree);
  if (length != 0) {
    reason = Wtf8FromUtf16(Units(text, length));
  } else if (code != 0) {
    reason = "System error " + std::to_string(code);
  } else {
    reason = std::strerror(errorNumber);
  }
  while (!reason.empty() && (static_cast<unsigned char>(reason.back()) <= 32 || reason.back() == '.')) {
    reason.pop_back();
  }
  return reason;
}

}  // namespace quennow
