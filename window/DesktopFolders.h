#pragma once
// Shows a listed file's folder in the desktop's file manager.

#include <string>

#include "RowCommands.h"

namespace quennow {

class DesktopFolders final : public FolderOpener {
 public:
  // The folder that holds `path` (resolved against the current folder),
  // opened through the desktop's handler for folders. Throws Failure when
  // there is none or it refuses.
  void ShowInFolder(const std::string& path) override;
};

}  // namespace quennow
