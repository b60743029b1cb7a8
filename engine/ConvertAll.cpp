#include "ConvertAll.h"

#include <cerrno>

#include "Failure.h"
#include "FailureText.h"
#include "Replacement.h"
#include "TextFile.h"

namespace quennow {
namespace {

TextEncoding StoredEncoding(TextEncoding read, ExportFormat format) {
  if (format == ExportFormat::ExportGbk) return TextEncoding::CodePage;
  if (format == ExportFormat::ExportUtf8) return TextEncoding::Utf8;
  return read;
}

// Reads, replaces and converts; `bytes` gets what is to be stored.
FileOutcome PrepareFile(const AnsiCodePage& page, const std::string& path, const RunSettings& settings,
                        SystemCalls& sys, ByteText& bytes, FileOwnership& ownership) {
  TextFileContent content = ReadTextFile(path, sys);
  FileOutcome outcome;
  outcome.mark = content.mark;
  // With nothing to find and nothing to convert the encoding changes nothing.
  const bool nothingToDo = settings.search.empty() && settings.format == ExportFormat::ExportKeep;
  outcome.read = nothingToDo && content.mark == MarkKind::MarkNone
                     ? TextEncoding::CodePage
                     : EncodingOf(page, content.mark, content.text, settings.unmarked);
  outcome.stored = StoredEncoding(outcome.read, settings.format);
  outcome.occurrences = ReplaceText(page, content.text, outcome.read, settings.search, settings.replacement);
  bytes = ExportText(page, path, std::move(content.text), outcome.read, settings.format, sys);
  ownership = content.ownership;
  return outcome;
}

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

FileOutcome ConvertFile(const AnsiCodePage& page, const std::string& path, const RunSettings& settings,
                        SystemCalls& sys) {
  ByteText bytes;
  FileOwnership ownership;
  const FileOutcome outcome = PrepareFile(page, path, settings, sys, bytes, ownership);
  MoveToBackup(path, sys);
  WriteWholeFile(path, bytes, ownership, sys);
  return outcome;
}

FileOutcome PreviewFile(const AnsiCodePage& page, const std::string& path, const RunSettings& settings,
                        SystemCalls& sys) {
  ByteText bytes;
  FileOwnership ownership;
  return PrepareFile(page, path, settings, sys, bytes, ownership);
}

void ConvertAll(const AnsiCodePage& page, std::span<const std::string> paths, const RunSettings& settings,
                const std::function<void(std::size_t)>& rowDone, SystemCalls& sys) {
  for (std::size_t i = 0; i < paths.size(); ++i) {
    ConvertFile(page, paths[i], settings, sys);
    if (rowDone) rowDone(i);
  }
}

}  // namespace quennow
