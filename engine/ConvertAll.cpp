#include "ConvertAll.h"

#include "Replacement.h"
#include "TextFile.h"

namespace quennow {

std::string BackupName(const std::string& path) { return path + ".bak"; }

void ConvertAll(const AnsiCodePage& page, std::span<const std::string> paths, const RunSettings& settings,
                const std::function<void(std::size_t)>& rowDone, SystemCalls& sys) {
  const std::size_t count = paths.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& path = paths[i];
    TextFileContent content = ReadTextFile(path, sys);
    // With nothing to find and nothing to convert the encoding changes nothing.
    const bool nothingToDo = settings.search.empty() && settings.format == ExportFormat::ExportKeep;
    const TextEncoding encoding =
        nothingToDo && content.mark == MarkKind::MarkNone
            ? TextEncoding::CodePage
            : EncodingOf(page, content.mark, content.text, settings.unmarked);
    ReplaceText(page, content.text, encoding, settings.search, settings.replacement);
    // Everything that can fail on content fails here, before the file moves.
    const ByteText bytes = ExportText(page, path, std::move(content.text), encoding, settings.format, sys);
    // A failed rename is deliberately ignored: the backup of an earlier run
    // (or an earlier row with this path) is kept, and the file is rewritten
    // in place.
    (void)sys.RenameNoReplace(path.c_str(), BackupName(path).c_str());
    WriteWholeFile(path, bytes, content.ownership, sys);
    if (rowDone) rowDone(i);
  }
}

}  // namespace quennow
