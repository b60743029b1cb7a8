#include "FailureText.h"

#include <cstring>
#include <vector>

namespace quennow {

// The path and the reason take their Windows forms in FailureTextWin32.cpp.
#ifndef _WIN32
std::string FullPath(const std::string& path, SystemCalls& sys) {
  if (path.empty()) return path;
  std::string absolute = path;
  if (path[0] != '/') {
    const std::string cwd = sys.CurrentDirectory();
    if (cwd.empty()) return path;
    absolute = cwd + "/" + path;
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= absolute.size()) {
    std::size_t slash = absolute.find('/', start);
    if (slash == std::string::npos) slash = absolute.size();
    const std::string part = absolute.substr(start, slash - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string full;
  for (const std::string& part : parts) full += "/" + part;
  // A path naming a folder keeps its closing slash, as the user wrote it.
  if (full.empty() || absolute.back() == '/') full += "/";
  return full;
}

std::string ErrorReason(int errorNumber) {
  char buffer[512];
  // The GNU strerror_r returns the text, in the locale of LC_MESSAGES.
  std::string reason = strerror_r(errorNumber, buffer, sizeof buffer);
  while (!reason.empty() &&
         (static_cast<unsigned char>(reason.back()) <= 32 || reason.back() == '.')) {
    reason.pop_back();
  }
  return reason;
}
#endif

std::string CannotOpenText(const std::string& path, int errorNumber, SystemCalls& sys) {
  return CannotOpenText(path, ErrorReason(errorNumber), sys);
}

std::string CannotOpenText(const std::string& path, const std::string& reason, SystemCalls& sys) {
  return "Cannot open file \"" + FullPath(path, sys) + "\". " + reason;
}

std::string CannotCreateText(const std::string& path, int errorNumber, SystemCalls& sys) {
  return "Cannot create file \"" + FullPath(path, sys) + "\". " + ErrorReason(errorNumber);
}

}  // namespace quennow
