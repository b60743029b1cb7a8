#include "ConvertAll.h"

#include <cerrno>
#include <optional>

#include "Failure.h"
#include "FailureText.h"
#include "ParallelRun.h"
#include "StagedFile.h"

namespace quennow {
namespace {

// Renames the file to its backup name. A backup that is already there (from
// an earlier run, or an earlier row with this path) is kept, and the new
// file then replaces the path directly. Any other reason to fail refuses the
// file before it is replaced: replacing it without a backup would lose the
// original.
void MoveToBackup(const std::string& path, SystemCalls& sys) {
  const std::string backup = BackupName(path);
  if (sys.RenameNoReplace(path.c_str(), backup.c_str()) == 0) return;
  const int error = errno;
  if (error != EEXIST) throw Failure(CannotCreateText(backup, error, sys));
}

}  // namespace

std::string BackupName(const std::string& path) { return path + ".bak"; }

FileOutcome ConvertFile(const AnsiCodePage& page, const std::string& path, const RunSettings& settings,
                        RunBuffers& buffers, SystemCalls& sys) {
  // Everything that can fail on content fails here, before the file moves.
  std::optional<StagedFile> staged;
  const FileOutcome outcome = StageNewContent(page, path, settings, buffers, &staged, sys);
  CommitStagedFile(path, *staged, sys);
  return outcome;
}

void CommitStagedFile(const std::string& path, StagedFile& staged, SystemCalls& sys) {
  MoveToBackup(path, sys);
  staged.MoveOnto();
}

FileOutcome PreviewFile(const AnsiCodePage& page, const std::string& path, const RunSettings& settings,
                        RunBuffers& buffers, SystemCalls& sys) {
  return StageNewContent(page, path, settings, buffers, nullptr, sys);
}

void ConvertAll(const AnsiCodePage& page, std::span<const std::string> paths, const RunSettings& settings,
                const std::function<void(std::size_t)>& rowDone, SystemCalls& sys, unsigned jobs) {
  RunFilesInOrder(
      page, paths, settings, RunMode::Convert, jobs,
      [&](std::size_t row, const RowResult& result) {
        if (result.failure) std::rethrow_exception(result.failure);
        if (rowDone) rowDone(row);
        return true;
      },
      sys);
}

}  // namespace quennow
