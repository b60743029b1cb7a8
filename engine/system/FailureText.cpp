// The failure texts both platforms share; the path's and the reason's own
// forms are in FailureTextPosix.cpp and FailureTextWin32.cpp.

#include "FailureText.h"

#include <new>

namespace quennow {

std::string CannotOpenText(const std::string& path, int errorNumber, SystemCalls& sys) {
  return CannotOpenText(path, ErrorReason(errorNumber), sys);
}

std::string CannotOpenText(const std::string& path, const std::string& reason, SystemCalls& sys) {
  return "Cannot open file \"" + FullPath(path, sys) + "\". " + reason;
}

std::string CannotCreateText(const std::string& path, int errorNumber, SystemCalls& sys) {
  return CannotCreateText(path, ErrorReason(errorNumber), sys);
}

std::string CannotCreateText(const std::string& path, const std::string& reason, SystemCalls& sys) {
  return "Cannot create file \"" + FullPath(path, sys) + "\". " + reason;
}

std::string StreamWriteText(const std::string& path, int errorNumber, SystemCalls& sys) {
  return "Stream write error \"" + FullPath(path, sys) + "\". " + ErrorReason(errorNumber);
}

std::string StreamReadText(const std::string& path, int errorNumber, SystemCalls& sys) {
  const std::string reason = errorNumber != 0 ? ErrorReason(errorNumber) : "The file became shorter while it was read";
  return "Stream read error \"" + FullPath(path, sys) + "\". " + reason;
}

std::string UserMessageOf(std::exception_ptr failure) noexcept {
  // Both fixed texts fit in std::string's own room (up to 15 bytes), so
  // making them allocates nothing, which matters once memory has run out.
  static constexpr const char* kOutOfMemory = "Out of memory";
  static constexpr const char* kUnknownFailure = "Unknown failure";
  if (!failure) return kUnknownFailure;
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  } catch (const std::exception& e) {
    try {
      return e.what();
    } catch (const std::bad_alloc&) {
      return kOutOfMemory;
    }
  } catch (...) {
  }
  return kUnknownFailure;
}

}  // namespace quennow
