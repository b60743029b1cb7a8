/*
 * Turns what an open dialog returns, or what is typed into its name box, into separate names.
 * OpenDialogPaths first cuts the buffer at its NULs, then reads a single part as a path and
 * several as a folder with names. TypedFileNames walks the text once, with a flag for being inside
 * quotes.
 */
#include "OpenDialogResult.h"

namespace quennow {
namespace {

bool IsFullPath(std::u16string_view name) {
  return (!name.empty() && name.front() == u'\\') || (name.size() > 3 && name[1] == u':' && name[2] == u'\\');
}

}  // namespace

std::vector<std::u16string> OpenDialogPaths(std::u16string_view buffer) {
  std::vector<std::u16string_view> parts;
  std::size_t pos = 0;
  while (pos < buffer.size() && buffer[pos] != u'\0') {
    // Without a closing NUL, find gives npos and the buffer's end is used; pos then passes the end
    // and the loop stops.
    const std::size_t end = std::min(buffer.find(u'\0', pos), buffer.size());
    parts.push_back(buffer.substr(pos, end - pos));
    pos = end + 1;
  }
  std::vector<std::u16string> paths;
  if (parts.size() == 1) {
    paths.emplace_back(parts.front());
    return paths;
  }
  if (parts.empty()) return paths;
  const std::u16string_view folder = parts.front();
  const bool endsInBackslash = !folder.empty() && folder.back() == u'\\';
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (IsFullPath(parts[i])) {
      paths.emplace_back(parts[i]);
    } else {
      std::u16string path(folder);
      if (!endsInBackslash) path += u'\\';
      path += parts[i];
      paths.push_back(std::move(path));
    }
  }
  return paths;
}

std::vector<std::string> TypedFileNames(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::vector<std::string> names;
  if (text.find('"') == std::string_view::npos) {
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (!text.empty()) names.emplace_back(text);
    return names;
  }
  std::string name;
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') {
      // The quote itself is dropped and falls through to end the name, so a"b c"d gives a, b c and
      // d.
      quoted = !quoted;
    } else if (quoted || !blank(c)) {
      name += c;
      continue;
    }
    // A quote or a blank outside quotes ends a name.
    if (!name.empty()) names.push_back(std::move(name));
    // A moved-from string has no specified content, so it is emptied before the next name.
    name.clear();
  }
  if (!name.empty()) names.push_back(std::move(name));
  return names;
}

}  // namespace quennow
