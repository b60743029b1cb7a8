// The POSIX forms of a failure's path and reason (the rest of the failure
// texts are in FailureText.cpp).

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "FailureText.h"

namespace quennow {

std::string FullPath(const std::string& path, SystemCalls& sys) {
  if (path.empty()) return path;
  std::string absolute = path;
  if (path[0] != '/') {
    const std::string cwd = sys.CurrentDirectory();
    if (cwd.empty()) return path;
    absolute = cwd + "/" + path;
  }
  // Only what cannot change how the system resolves the path is tidied:
  // repeated slashes, and "." parts that have another part after them
  // ("a/./b" needs a searchable folder a, as "a/b" does; a closing "a/."
  // needs one where "a" would not). ".." stays: the system takes it from
  // the folder really reached, which may be a symlink's target or missing.
  std::vector<std::string_view> parts;
  const std::string_view text(absolute);
  std::size_t start = 1;
  while (start <= text.size()) {
    std::size_t slash = text.find('/', start);
    if (slash == std::string_view::npos) slash = text.size();
    if (slash > start) parts.push_back(text.substr(start, slash - start));
    start = slash + 1;
  }
  std::string full;
  full.reserve(absolute.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i] == "." && i + 1 < parts.size()) continue;
    full += '/';
    full += parts[i];
  }
  // A path naming a folder keeps its closing slash, as the user wrote it.
  if (full.empty() || absolute.back() == '/') full += '/';
  return full;
}

namespace {

// An iconv conversion that is closed on every way out.
class Converter {
 public:
  Converter(const char* to, const char* from) : handle_(::iconv_open(to, from)) {}
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() {
    if (Ok()) ::iconv_close(handle_);
  }
  bool Ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

  // The whole of `text` converted, or false when any of it does not convert.
  bool Convert(const std::string& text, std::string& result) {
    result.assign(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* out = result.data();
    std::size_t outLeft = result.size();
    if (::iconv(handle_, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) ||
        ::iconv(handle_, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1)) {
      return false;
    }
    result.resize(result.size() - outLeft);
    return true;
  }

 private:
  iconv_t handle_;
};

bool IsAscii(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The untranslated (English, ASCII) description, whatever the locale.
std::string UntranslatedReason(int errorNumber) {
  const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (c == static_cast<locale_t>(0)) return "Error " + std::to_string(errorNumber);
  std::string reason = ::strerror_l(errorNumber, c);
  ::freelocale(c);
  return reason;
}

// The system's description as UTF-8. strerror_r gives it in the encoding of
// the locale's character type (GBK under zh_CN.GBK, for one), while every
// text the programs show or print is UTF-8.
std::string Utf8Reason(int errorNumber) {
  char buffer[512];
  // The GNU strerror_r returns the text, in the language of LC_MESSAGES.
  std::string reason = strerror_r(errorNumber, buffer, sizeof buffer);
  if (IsAscii(reason)) return reason;
  const char* codeset = ::nl_langinfo(CODESET);
  if (std::strcmp(codeset, "UTF-8") == 0) return reason;
  Converter toUtf8("UTF-8", codeset);
  std::string utf8;
  if (toUtf8.Ok() && toUtf8.Convert(reason, utf8)) return utf8;
  // Never show bytes that are not UTF-8: the English text instead.
  return UntranslatedReason(errorNumber);
}

}  // namespace

std::string ErrorReason(int errorNumber) {
  std::string reason = Utf8Reason(errorNumber);
  while (!reason.empty() &&
         (static_cast<unsigned char>(reason.back()) <= 32 || reason.back() == '.')) {
    reason.pop_back();
  }
  return reason;
}

}  // namespace quennow
