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

// For each path in order: read, tell its encoding (EncodingOf), replace,
// work out the bytes to store (refusing a conversion that is not exact),
// write them to a new file in the same folder (StagedFile), rename the file
// to "<path>.bak" (never replacing anything there; a failed rename is
// ignored and the new file then replaces the path directly), move the new
// file onto the path, and call rowDone(i). The first failure ends the run
// and leaves this function untouched; later files are not looked at. A
// failure before the last two steps leaves the original at its path.
void ConvertAll(const AnsiCodePage& page, std::span<const std::string> paths, const RunSettings& settings,
                const std::function<void(std::size_t)>& rowDone, SystemCalls& sys = SystemCalls::Real());

// The backup name: the path with ".bak" appended, nothing else changed.
std::string BackupName(const std::string& path);

}  // namespace quennow
