#pragma once
// The run over a list of files.

#include <functional>
#include <span>
#include <string>

#include "AnsiCodePage.h"
#include "ByteText.h"
#include "SystemCalls.h"

namespace quennow {

struct RunSettings {
  ByteText search;       // code-page bytes
  ByteText replacement;  // code-page bytes
  ExportFormat format = ExportFormat::ExportKeep;
};

// For each path in order: read, replace, work out the bytes to store, rename
// the file to "<path>.bak" (never replacing anything there: when that name is
// taken the file is rewritten in place; when the rename fails for any other
// reason the file is refused with "Cannot create file "<path>.bak". <reason>"
// and nothing is written), write the bytes at the path, and call rowDone(i). The first failure ends the run and leaves this
// function untouched; later files are not looked at.
void ConvertAll(const AnsiCodePage& page, std::span<const std::string> paths, const RunSettings& settings,
                const std::function<void(std::size_t)>& rowDone, SystemCalls& sys = SystemCalls::Real());

// The backup name: the path with ".bak" appended, nothing else changed.
std::string BackupName(const std::string& path);

}  // namespace quennow
