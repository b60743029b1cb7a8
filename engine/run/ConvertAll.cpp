#include "ConvertAll.h"

#include <cerrno>
#include <optional>

#include "Failure.h"
#include "FailureText.h"
#include "FileCommit.h"
#include "FileSite.h"
#include "ParallelRun.h"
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

void RemoveStaleTemporariesOfRun(std::span<const std::string> paths, RunBuffers& buffers, SystemCalls& sys) {
  for (const std::string& path : paths) {
    if (buffers.sweptFolders.contains(FileSite::FolderPartOf(path))) continue;
    try {
      RemoveStaleTemporariesOnce(FileSite(path, sys), buffers, sys);
    } catch (const Failure&) {
      // A folder that cannot be opened: its file's own run says so.
    }
  }
}

std::unique_ptr<PreparedFile> PrepareFile(const AnsiCodePage& page, const std::string& path,
                                          const RunSettings& settings, RunBuffers& buffers, SystemCalls& sys) {
  auto prepared = std::make_unique<PreparedFile>(FileSite(path, sys));
  const FileSite& site = prepared->site;
  RemoveStaleTemporariesOnce(site, buffers, sys);
  const OpenedTextFile& file = prepared->original.emplace(OpenForRun(page, site, buffers, sys));
  CheckBackupName(site, file.own.st_uid, sys);  // refuses before anything is written
  // Everything that can fail on content fails here, before any name changes.
  prepared->outcome = StageNewContent(page, site, file, settings, buffers, &prepared->staged, sys);
  return prepared;
}

void CommitPreparedFile(PreparedFile& prepared, bool durable, SystemCalls& sys) {
  // Nothing staged: the file stays as it is.
  if (!prepared.staged) return;
  CommitNewContent(prepared.site, *prepared.original, *prepared.staged, durable, sys);
}

FileOutcome ConvertFile(const AnsiCodePage& page, const std::string& path, const RunSettings& settings,
                        RunBuffers& buffers, SystemCalls& sys) {
  const std::unique_ptr<PreparedFile> prepared = PrepareFile(page, path, settings, buffers, sys);
  CommitPreparedFile(*prepared, settings.durable, sys);
  return prepared->outcome;
}

FileOutcome PreviewFile(const AnsiCodePage& page, const std::string& path, const RunSettings& settings,
                        RunBuffers& buffers, SystemCalls& sys) {
  const FileSite site(path, sys);
  const OpenedTextFile file = OpenForRun(page, site, buffers, sys);
  CheckBackupName(site, file.own.st_uid, sys);
  return StageNewContent(page, site, file, settings, buffers, nullptr, sys);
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
