#pragma once
// Shows a listed file in Explorer: its folder opened with the file selected.

#include <string>

#include "RowCommands.h"

namespace quennow {

class ExplorerFolders final : public FolderOpener {
 public:
  // `path` resolved against the current folder, as a run opens it. Throws
  // Failure when Explorer cannot be started.
  void ShowInFolder(const std::string& path) override;
};

}  // namespace quennow
