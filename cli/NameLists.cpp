#include "NameLists.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>

#include "Failure.h"
#include "FailureText.h"

#ifdef _WIN32
#include "AnsiCodePage.h"
#include "AnsiConversion.h"
#include "Utf8Validation.h"
#endif

namespace quennow {
namespace {

std::string ReadAll(std::istream& in) {
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#ifdef _WIN32
// Engine names are UTF-8 on Windows; a list that is not was written in the
// ANSI code page.
std::string AsEngineName(std::string name, int codePage) {
  if (CheckStrictUtf8(name.data(), name.size()).wellFormed) return name;
  try {
    return AnsiTextToUtf8(AnsiCodePage::Open(codePage), std::move(name));
  } catch (const std::exception&) {
    return name;  // opens nothing, and the run says so
  }
}
#endif

}  // namespace

std::vector<std::string> NamesInList(const std::string& path, bool nulSeparated, std::istream* in, int codePage,
                                     SystemCalls& sys) {
  std::string text;
  if (path == "-") {
    if (in != nullptr) text = ReadAll(*in);
  } else {
    // A stream, not the seam's file calls: a list may come through a pipe
    // (`--files-from <(find ...)`), which has no size and no offsets.
#ifdef _WIN32
    std::ifstream list(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary);
#else
    std::ifstream list(path, std::ios::binary);
#endif
    if (!list) throw Failure(CannotOpenText(path, errno != 0 ? errno : ENOENT, sys));
    text = ReadAll(list);
  }
#ifdef _WIN32
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
#else
  (void)codePage;
#endif
  const char separator = nulSeparated ? '\0' : '\n';
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    std::string name = text.substr(start, end - start);
#ifdef _WIN32
    if (!nulSeparated && name.ends_with('\r')) name.pop_back();
    name = AsEngineName(std::move(name), codePage);
#endif
    if (!name.empty()) names.push_back(std::move(name));
    start = end + 1;
  }
  return names;
}

}  // namespace quennow
