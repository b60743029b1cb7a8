#pragma once
// The run over a list of files.

#include <functional>
#include <span>
#include <string>

#include "AnsiCodePage.h"
#include "ByteText.h"
#include "NewContent.h"
#include "SystemCalls.h"
#include "TextEncoding.h"

namespace quennow {

struct RunSettings {
  ByteText search;       // code-page bytes
  ByteText replacement;  // code-page bytes
  ExportFormat format = ExportFormat::ExportKeep;
  UnmarkedFiles unmarked = UnmarkedFiles::Detect;
};

// What a run did to one file, or would do.
struct FileOutcome {
  MarkKind mark = MarkKind::MarkNone;           // the mark the file began with
  TextEncoding read = TextEncoding::CodePage;   // its text as read
  TextEncoding stored = TextEncoding::CodePage; // the text as stored
  std::size_t occurrences = 0;                  // occurrences replaced
  bool Converted() const { return read != stored; }
};

// One file: read it, tell its encoding (EncodingOf), replace, work out the
// bytes to store (refusing a conversion that is not exact) and write them to
// a new file in the same folder (StagedFile); then rename the file to
// "<path>.bak" (never replacing anything there: when that name is taken the
// new file simply replaces the path; when the rename fails for any other
// reason the file is refused with "Cannot create file "<path>.bak".
// <reason>" and the new file is removed) and move the new file onto the path.
// `buffers` serve file after file. Throws Failure for the first step that
// fails; a failure before the last step leaves the original at its path.
FileOutcome ConvertFile(const AnsiCodePage& page, const std::string& path, const RunSettings& settings,
                        RunBuffers& buffers, SystemCalls& sys = SystemCalls::Real());

// What ConvertFile would do, with nothing created, renamed or written: the
// same reading, replacement and conversion, and the same failures, except
// those of the new file, the rename and the write.
FileOutcome PreviewFile(const AnsiCodePage& page, const std::string& path, const RunSettings& settings,
                        RunBuffers& buffers, SystemCalls& sys = SystemCalls::Real());

// The second half of ConvertFile: renames the file at `path` to "<path>.bak"
// (as ConvertFile says) and moves the finished `staged` file onto the path.
// Every run puts a file in place through here, whichever thread staged it.
void CommitStagedFile(const std::string& path, StagedFile& staged, SystemCalls& sys);

// ConvertFile for each path in list order, calling rowDone(i) after each.
// The first failure ends the run and leaves this function untouched; later
// files are not touched. With `jobs` above 1, files are staged on that many
// threads (RunFilesInOrder, ParallelRun.h) and still put in place, reported
// and stopped at in list order.
void ConvertAll(const AnsiCodePage& page, std::span<const std::string> paths, const RunSettings& settings,
                const std::function<void(std::size_t)>& rowDone, SystemCalls& sys = SystemCalls::Real(),
                unsigned jobs = 1);

// The backup name: the path with ".bak" appended, nothing else changed.
std::string BackupName(const std::string& path);

}  // namespace quennow
