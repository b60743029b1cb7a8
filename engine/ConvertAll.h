#pragma once
// The run over a list of files.

#include <functional>
#include <span>
#include <string>

#include "AnsiCodePage.h"
#include "ByteText.h"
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

// One file: read, tell its encoding (EncodingOf), replace, work out the
// bytes to store (refusing a conversion that is not exact), rename the file
// to "<path>.bak" (never replacing anything there: when that name is taken
// the file is rewritten in place; when the rename fails for any other reason
// the file is refused with "Cannot create file "<path>.bak". <reason>" and
// nothing is written), write the bytes at the path.
// Throws Failure for the first step that fails; everything that can fail on
// the file's content fails before the file moves.
FileOutcome ConvertFile(const AnsiCodePage& page, const std::string& path, const RunSettings& settings,
                        SystemCalls& sys = SystemCalls::Real());

// What ConvertFile would do, with nothing renamed or written: the same
// reading, replacement and conversion, and the same failures, except those of
// the rename and the write.
FileOutcome PreviewFile(const AnsiCodePage& page, const std::string& path, const RunSettings& settings,
                        SystemCalls& sys = SystemCalls::Real());

// ConvertFile for each path in order, calling rowDone(i) after each. The
// first failure ends the run and leaves this function untouched; later files
// are not looked at.
void ConvertAll(const AnsiCodePage& page, std::span<const std::string> paths, const RunSettings& settings,
                const std::function<void(std::size_t)>& rowDone, SystemCalls& sys = SystemCalls::Real());

// The backup name: the path with ".bak" appended, nothing else changed.
std::string BackupName(const std::string& path);

}  // namespace quennow
