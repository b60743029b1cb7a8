#include "ConvertAll.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "Failure.h"
#include "FailureText.h"
#include "FileCommit.h"
#include "BinaryFormats.h"
#include "FileSite.h"
#include "ParallelRun.h"
#include "StagedFile.h"
#include "TemporaryNames.h"
#include "TextFile.h"

namespace quennow {
namespace {

// A killed run may have left hidden files in the folder; the first file of
// a run in each folder (as its path names it) removes them.
void RemoveStaleTemporariesOnce(const FileSite& site, RunBuffers& buffers, SystemCalls& sys) {
  if (!buffers.sweptFolders.insert(site.PathOf("")).second) return;
  RemoveStaleTemporaries(site.Folder(), sys);
}

// Refuses a file that is not text, as the run's settings ask for its path.
void RefuseIfNotText(const FileSite& site, const OpenedTextFile& file, const RunSettings& settings,
                     const RunBuffers& buffers, SystemCalls& sys) {
  if (!settings.binary) return;
  const BinaryFiles rule = settings.binary(site.Path());
  if (rule == BinaryFiles::Take) return;
  const std::size_t size = static_cast<std::size_t>(std::min<off_t>(file.size, static_cast<off_t>(kBinaryProbe)));
  std::string head;
  if (file.held) {
    head.assign(buffers.read.data(), size);
  } else {
    head.resize(size);
    head.resize(ReadFileAt(sys, file.file.Get(), head.data(), size, 0));
  }
  std::string what;
  if (const auto format = BinaryFormatOf(head)) {
    what = *format;
  } else if (rule == BinaryFiles::RefuseWithNulBytes && HasNulInHead(head)) {
    what = "NUL bytes";
  } else {
    return;
  }
  const std::string kind = what == "NUL bytes" ? "it holds NUL bytes" : "it is a " + what + " file";
  throw NotTextFile("Cannot read file \"" + FullPath(site.Path(), sys) + "\": " + kind + ", not text", what);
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
  auto prepared = std::make_unique<PreparedFile>(FileSite(path, sys, &buffers.folder));
  const FileSite& site = prepared->site;
  RemoveStaleTemporariesOnce(site, buffers, sys);
  const OpenedTextFile& file = prepared->original.emplace(OpenForRun(page, site, buffers, sys));
  RefuseIfNotText(site, file, settings, buffers, sys);
  // Everything that can fail on content fails here, before any name changes.
  // The backup name matters only to a file that changes: it is checked
  // where its content is first found to differ, before the new file is made.
  PreparedFile& into = *prepared;
  prepared->outcome = StageNewContent(page, site, file, settings, buffers, &prepared->staged, sys,
                                      [&] { into.backupNameFree = CheckBackupName(site, file.own.st_uid, sys); });
  return prepared;
}

void CommitPreparedFile(PreparedFile& prepared, bool durable, SystemCalls& sys) {
  // Nothing staged: the file stays as it is.
  if (!prepared.staged) return;
  CommitNewContent(prepared.site, *prepared.original, *prepared.staged, durable, sys, prepared.backupNameFree);
}

FileOutcome ConvertFile(const AnsiCodePage& page, const std::string& path, const RunSettings& settings,
                        RunBuffers& buffers, SystemCalls& sys) {
  const std::unique_ptr<PreparedFile> prepared = PrepareFile(page, path, settings, buffers, sys);
  CommitPreparedFile(*prepared, settings.durable, sys);
  return prepared->outcome;
}

FileOutcome PreviewFile(const AnsiCodePage& page, const std::string& path, const RunSettings& settings,
                        RunBuffers& buffers, SystemCalls& sys) {
  const FileSite site(path, sys, &buffers.folder);
  const OpenedTextFile file = OpenForRun(page, site, buffers, sys);
  RefuseIfNotText(site, file, settings, buffers, sys);
  return StageNewContent(page, site, file, settings, buffers, nullptr, sys,
                         [&] { (void)CheckBackupName(site, file.own.st_uid, sys); });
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
