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

}  // namespace quennow
