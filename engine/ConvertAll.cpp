#include "ConvertAll.h"

#include <cerrno>
#include <optional>

#include "Failure.h"
#include "FailureText.h"
#include "FileCommit.h"
#include "FileSite.h"
#include "StagedFile.h"
#include "TemporaryNames.h"

namespace quennow {
namespace {

// A killed run may have left hidden files in the folder; the first file of
// a run in each folder (as its path names it) removes them.
void RemoveStaleTemporariesOnce(const FileSite& site, RunBuffers& buffers, SystemCalls& sys) {
  if (!buffers.sweptFolders.insert(site.PathOf("")).second) return;
  RemoveStaleTemporaries(site.Folder(), sys);
}

}  // namespace

FileOutcome ConvertFile(const AnsiCodePage& page, const std::string& path, const RunSettings& settings,
                        RunBuffers& buffers, SystemCalls& sys) {
  const FileSite site(path, sys);
  RemoveStaleTemporariesOnce(site, buffers, sys);
  OpenedTextFile file = OpenForRun(site, buffers, sys);
  ChooseBackupName(site, file.own.st_uid, sys);  // refuses before anything is written
  // Everything that can fail on content fails here, before any name changes.
  std::optional<StagedFile> staged;
  const FileOutcome outcome = StageNewContent(page, site, file, settings, buffers, &staged, sys);
  CommitNewContent(site, file, *staged, settings.durable, sys);
  return outcome;
}

FileOutcome PreviewFile(const AnsiCodePage& page, const std::string& path, const RunSettings& settings,
                        RunBuffers& buffers, SystemCalls& sys) {
  const FileSite site(path, sys);
  const OpenedTextFile file = OpenForRun(site, buffers, sys);
  ChooseBackupName(site, file.own.st_uid, sys);
  return StageNewContent(page, site, file, settings, buffers, nullptr, sys);
}

void ConvertAll(const AnsiCodePage& page, std::span<const std::string> paths, const RunSettings& settings,
                const std::function<void(std::size_t)>& rowDone, SystemCalls& sys) {
  RunBuffers buffers;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    ConvertFile(page, paths[i], settings, buffers, sys);
    if (rowDone) rowDone(i);
  }
}

}  // namespace quennow
