/*
 * Parts the names from NamesIn into folders and others, then joins the two; nothing sorts here, so
 * each group keeps NamesIn's order.
 */
#include "FolderListing.h"

#include <iterator>

namespace quennow {

std::vector<FolderEntry> ListFolder(const std::string& folder) {
  std::vector<FolderEntry> folders;
  std::vector<FolderEntry> others;
  for (std::string& name : NamesIn(folder)) {
    // Tested before the push below, which moves the name away.
    const bool isFolder = IsFolder(JoinPath(folder, name));
    (isFolder ? folders : others).push_back({std::move(name), isFolder});
  }
  folders.insert(folders.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
  return folders;
}

}  // namespace quennow
