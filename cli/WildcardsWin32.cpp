/*
 * Replaces each file argument that has a wildcard in its last part with the sorted names a
 * directory search finds. ExpandWildcards sends only such arguments to Matches and keeps an
 * argument unchanged when Matches returns nothing. That is why IsUnmatchedPattern, run on the
 * expanded list, can tell which patterns found nothing.
 */
#include "Wildcards.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "Wtf8.h"

namespace quennow {
namespace {

struct FindCloser {
  void operator()(HANDLE find) const noexcept { ::FindClose(find); }
};
using FindHandle = std::unique_ptr<void, FindCloser>;

// Where the last part of a path begins: after its last separator or a
// drive's colon.
std::size_t LastPartAt(const std::string& path) {
  // For "C:*.txt" this gives 2, so the drive stays with the folder part; a bare name gives 0.
  const std::size_t at = path.find_last_of("\\/:");
  return at == std::string::npos ? 0 : at + 1;
}

std::optional<std::vector<std::string>> Matches(const std::string& pattern, bool withFolders) {
  const auto wide = Utf16FromUtf8(pattern, LoneSurrogates::Allowed);
  if (!wide) return std::nullopt;
  WIN32_FIND_DATAW found{};
  // FindExInfoBasic leaves out the short 8.3 name, which is not read here.
  const FindHandle find(::FindFirstFileExW(reinterpret_cast<const wchar_t*>(wide->c_str()), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0));
  if (find.get() == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<std::u16string> names;
  do {
    const std::u16string name(reinterpret_cast<const char16_t*>(found.cFileName));
    const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (name == u"." || name == u".." || (folder && !withFolders)) continue;
    names.push_back(name);
  } while (::FindNextFileW(find.get(), &found));
  // Reached when the search found only entries that were skipped, such as folders without
  // withFolders; the caller then keeps the pattern as typed.
  if (names.empty()) return std::nullopt;
  // The system's order differs between file systems; a run's order should
  // not.
  std::sort(names.begin(), names.end());
  // The search returns bare names, so the folder part goes back in front: "src\*.txt" finding
  // a.txt gives "src\a.txt".
  const std::string folder = pattern.substr(0, LastPartAt(pattern));
  std::vector<std::string> paths;
  for (const std::u16string& name : names) paths.push_back(folder + Wtf8FromUtf16(name));
  return paths;
}

}  // namespace

bool IsUnmatchedPattern(const std::string& file) {
  // The search starts at the last part, so a wildcard in a folder name does not make the argument
  // a pattern.
  return file.find_first_of("*?", LastPartAt(file)) != std::string::npos;
}

std::vector<std::string> ExpandWildcards(const std::vector<std::string>& files, bool withFolders) {
  std::vector<std::string> expanded;
  for (const std::string& given : files) {
    const auto matches = IsUnmatchedPattern(given) ? Matches(given, withFolders) : std::nullopt;
    if (matches) {
      expanded.insert(expanded.end(), matches->begin(), matches->end());
    } else {
      expanded.push_back(given);
    }
  }
  return expanded;
}

}  // namespace quennow
