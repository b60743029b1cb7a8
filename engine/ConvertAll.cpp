#include "ConvertAll.h"

#include <cerrno>

#include "Failure.h"
#include "FailureText.h"
#include "Replacement.h"
#include "TextFile.h"

namespace quennow {
namespace {

// Renames the file to its backup name. A backup that is already there (from
// an earlier run, or an earlier row with this path) is kept, and the file is
// then rewritten in place. Any other reason to fail refuses the file before
// anything is written: rewriting it without a backup would lose the original.
void MoveToBackup(const std::string& path, SystemCalls& sys) {
  const std::string backup = BackupName(path);
  if (sys.RenameNoReplace(path.c_str(), backup.c_str()) == 0) return;
  const int error = errno;
  if (error != EEXIST) throw Failure(CannotCreateText(backup, error, sys));
}

}  // namespace

std::string BackupName(const std::string& path) { return path + ".bak"; }

void ConvertAll(const AnsiCodePage& page, std::span<const std::string> paths, const RunSettings& settings,
                const std::function<void(std::size_t)>& rowDone, SystemCalls& sys) {
  const std::size_t count = paths.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& path = paths[i];
    TextFileContent content = ReadTextFile(path, sys);
    ReplaceText(page, content.text, content.mark, settings.search, settings.replacement);
    // Everything that can fail on content fails here, before the file moves.
    const ByteText bytes = ExportText(page, path, std::move(content.text), content.mark, settings.format, sys);
    MoveToBackup(path, sys);
    WriteWholeFile(path, bytes, content.ownership, sys);
    if (rowDone) rowDone(i);
  }
}

}  // namespace quennow
