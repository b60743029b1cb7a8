#pragma once
// The run over a list of files.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "AnsiCodePage.h"
#include "ByteText.h"
#include "Failure.h"
#include "FileSite.h"
#include "NewContent.h"
#include "ReplacementTable.h"
#include "StagedFile.h"
#include "SystemCalls.h"
#include "TextEncoding.h"

namespace quennow {

// What a run does with a file that is not text (BinaryFormats.h).
enum class BinaryFiles {
  Take,                 // every file is read as text
  RefuseSignatures,     // a file in a binary format (PDF, ZIP, ...) is refused
  RefuseWithNulBytes,   // that, and a file with a NUL byte near its start
};

// The refusal of a file that is not text: BinaryFiles decided, and the
// format ("PDF", ...) or "NUL bytes".
class NotTextFile : public Failure {
 public:
  NotTextFile(const std::string& message, std::string what) : Failure(message), what_(std::move(what)) {}
  const std::string& What() const { return what_; }

 private:
  std::string what_;
};

struct RunSettings {
  ByteText search;       // code-page bytes
  ByteText replacement;  // code-page bytes
  ExportFormat format = ExportFormat::ExportKeep;
  UnmarkedFiles unmarked = UnmarkedFiles::Detect;
  // Each new file reaches the disk (fsync), and then its folder's names,
  // before the run goes on: a crash of the machine then loses nothing the
  // run reported done.
  bool durable = false;
  // For each path of the run, what becomes of a file that is not text;
  // unset: every file is taken as text.
  std::function<BinaryFiles(const std::string& path)> binary = nullptr;
  // Several pairs replaced at once; when set, search and replacement are
  // not used.
  std::shared_ptr<const ReplacementTable> table = nullptr;
};

// Whether a run replaces anything.
inline bool Replaces(const RunSettings& settings) {
  return settings.table ? settings.table->Size() != 0 : !settings.search.empty();
}

// What a run did to one file, or would do.
struct FileOutcome {
  MarkKind mark = MarkKind::MarkNone;           // the mark the file began with
  TextEncoding read = TextEncoding::CodePage;   // its text as read
  TextEncoding stored = TextEncoding::CodePage; // the text as stored
  std::size_t occurrences = 0;                  // occurrences replaced
  std::vector<std::size_t> occurrencesByPair;   // with a table: of each pair, in its order
  // Whether the bytes to store differ from the file's: a file that would be
  // stored as it is stays as it is, with no new file and no backup.
  bool changed = true;
  bool Converted() const { return read != stored; }
};

// One file: read it, tell its encoding (EncodingOf), replace, work out the
// bytes to store (refusing a conversion that is not exact) and write them to
// a new file in the same folder (StagedFile); then the new file takes the
// path and what the path held is kept under a backup name
// (CommitNewContent: "<path>.bak", then "<path>.bak.1", ...). A file whose
// new bytes are its own is left exactly as it is (outcome.changed false):
// no new file, no backup, and its backup name is never looked at. For a
// file that changes, something at "<path>.bak" that is no backup refuses
// it before anything is written (CheckBackupName). `buffers` serve file after file. Throws Failure for
// the first step that fails; a failure leaves the original at its path.
FileOutcome ConvertFile(const AnsiCodePage& page, const std::string& path, const RunSettings& settings,
                        RunBuffers& buffers, SystemCalls& sys = SystemCalls::Real());

// What ConvertFile would do, with nothing created, renamed or written: the
// same reading, replacement and conversion, and the same failures, except
// those of the new file, the rename and the write.
FileOutcome PreviewFile(const AnsiCodePage& page, const std::string& path, const RunSettings& settings,
                        RunBuffers& buffers, SystemCalls& sys = SystemCalls::Real());

// A file of a run staged and not yet put in place: its folder, the original
// still open, and its complete new content beside it. Destroying it
// without CommitPreparedFile removes the new content and changes nothing.
struct PreparedFile {
  explicit PreparedFile(FileSite&& opened) : site(std::move(opened)) {}
  FileSite site;
  std::optional<OpenedTextFile> original;
  std::optional<StagedFile> staged;
  FileOutcome outcome;
  // The backup name was free when it was checked, before the new file was
  // made: the commit tries it first without asking again.
  bool backupNameFree = false;
};

// The first half of ConvertFile: everything up to the names (reading,
// the check of the backup name, the new content written beside the file).
// Throws as ConvertFile does; nothing is then left behind.
std::unique_ptr<PreparedFile> PrepareFile(const AnsiCodePage& page, const std::string& path,
                                          const RunSettings& settings, RunBuffers& buffers,
                                          SystemCalls& sys = SystemCalls::Real());

// Removes the hidden files killed runs left in the folders of `paths`,
// each folder once, and notes them in `buffers` as done: a run whose files
// are prepared on several threads does this first, on one thread, so that
// no worker's clean-up meets a file another worker prepared and has not
// yet put in place.
void RemoveStaleTemporariesOfRun(std::span<const std::string> paths, RunBuffers& buffers,
                                 SystemCalls& sys = SystemCalls::Real());

// The second half of ConvertFile: the new content takes the path and what
// it held is kept under its backup name (CommitNewContent). Every run puts
// a file in place through here, whichever thread prepared it.
void CommitPreparedFile(PreparedFile& prepared, bool durable, SystemCalls& sys = SystemCalls::Real());

// ConvertFile for each path in list order, calling rowDone(i) after each.
// The first failure ends the run and leaves this function untouched; later
// files are not touched. With `jobs` above 1, files are staged on that many
// threads (RunFilesInOrder, ParallelRun.h) and still put in place, reported
// and stopped at in list order.
void ConvertAll(const AnsiCodePage& page, std::span<const std::string> paths, const RunSettings& settings,
                const std::function<void(std::size_t)>& rowDone, SystemCalls& sys = SystemCalls::Real(),
                unsigned jobs = 1);


}  // namespace quennow
