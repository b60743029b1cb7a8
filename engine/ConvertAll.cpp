#include "ConvertAll.h"

#include "NewContent.h"
#include "StagedFile.h"

namespace quennow {

std::string BackupName(const std::string& path) { return path + ".bak"; }

void ConvertAll(const AnsiCodePage& page, std::span<const std::string> paths, const RunSettings& settings,
                const std::function<void(std::size_t)>& rowDone, SystemCalls& sys) {
  const std::size_t count = paths.size();
  RunBuffers buffers;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& path = paths[i];
    // Everything that can fail on content fails here, before the file moves.
    std::optional<StagedFile> staged;
    StageNewContent(page, path, settings, buffers, staged, sys);
    // A failed rename is deliberately ignored: the backup of an earlier run
    // (or an earlier row with this path) is kept, and the new file replaces
    // the path directly.
    (void)sys.RenameNoReplace(path.c_str(), BackupName(path).c_str());
    staged->MoveOnto();
    if (rowDone) rowDone(i);
  }
}

}  // namespace quennow
