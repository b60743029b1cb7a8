#include "NewContent.h"

#include "AnsiConversion.h"
#include "ConvertAll.h"
#include "Failure.h"
#include "Replacement.h"
#include "StreamedReplacement.h"
#include "TextEncoding.h"
#include "TextFile.h"

namespace quennow {
namespace {

constexpr std::size_t kPiece = std::size_t{1} << 20;

// Calls piece(data, size, last) for the text of the file in pieces of
// kPiece bytes, from `from` to the file's size when it was opened, until
// piece returns false. A file that turns out shorter is "Stream read error".
template <typename Piece>
void ForEachPiece(SystemCalls& sys, const OpenedTextFile& file, ByteText& buffer, Piece piece) {
  if (buffer.size() < kPiece) buffer.resize(kPiece);
  off_t at = file.textStart;
  for (;;) {
    const off_t left = file.size > at ? file.size - at : 0;
    const std::size_t want = left < static_cast<off_t>(kPiece) ? static_cast<std::size_t>(left) : kPiece;
    const std::size_t got = want == 0 ? 0 : ReadFileAt(sys, file.file.Get(), buffer.data(), want, at);
    if (got != want) throw Failure("Stream read error");
    at += static_cast<off_t>(got);
    const bool last = at >= file.size;
    if (!piece(buffer.data(), got, last) || last) return;
  }
}

TextEncoding EncodingOfFile(const AnsiCodePage& page, const RunSettings& settings, const OpenedTextFile& file,
                            RunBuffers& buffers, SystemCalls& sys) {
  if (file.mark == MarkKind::MarkUtf16Le) return TextEncoding::Utf16Le;
  if (file.mark == MarkKind::MarkUtf8) return TextEncoding::Utf8;
  // With nothing to find and nothing to convert the encoding changes nothing.
  const bool nothingToDo = settings.search.empty() && settings.format == ExportFormat::ExportKeep;
  if (nothingToDo || settings.unmarked == UnmarkedFiles::CodePage) return TextEncoding::CodePage;
  UnmarkedTextCheck check;
  ForEachPiece(sys, file, buffers.read, [&](const char* s, std::size_t n, bool) {
    check.Feed(s, n);
    return !check.Settled();
  });
  return check.Result(page);
}

// The text's bytes, read whole: the conversions still need them together.
ByteText ReadWholeText(const OpenedTextFile& file, SystemCalls& sys) {
  ByteText text;
  const off_t remaining = file.size > file.textStart ? file.size - file.textStart : 0;
  if (remaining > 0) {
    ReserveLargeText(text, Utf8Room(static_cast<std::size_t>(remaining)));
    text.resize(static_cast<std::size_t>(remaining));
    const std::size_t got =
        ReadFileAt(sys, file.file.Get(), text.data(), static_cast<std::size_t>(remaining), file.textStart);
    if (got != static_cast<std::size_t>(remaining)) throw Failure("Stream read error");
  }
  return text;
}

}  // namespace

void StageNewContent(const AnsiCodePage& page, const std::string& path, const RunSettings& settings,
                     RunBuffers& buffers, std::optional<StagedFile>& staged, SystemCalls& sys) {
  const OpenedTextFile file = OpenTextFile(path, sys);
  const TextEncoding encoding = EncodingOfFile(page, settings, file, buffers, sys);
  const bool toPage = settings.format == ExportFormat::ExportGbk && encoding != TextEncoding::CodePage;
  const bool toUtf8 = settings.format == ExportFormat::ExportUtf8 && encoding != TextEncoding::Utf8;
  if (toPage || toUtf8) {
    ByteText text = ReadWholeText(file, sys);
    ReplaceText(page, text, encoding, settings.search, settings.replacement);
    // Everything that can fail on content fails here, before the new file is made.
    const ByteText bytes = ExportText(page, path, std::move(text), encoding, settings.format, sys);
    staged.emplace(path, file.ownership, sys);
    staged->Write(bytes.data(), bytes.size());
    staged->Finish();
    return;
  }

  // The stored bytes are the file's own, from its first byte for UTF-16 text
  // (whose mark is kept) and from the text's first byte otherwise, except
  // where an occurrence was replaced: up to the first one, the kernel copies.
  staged.emplace(path, file.ownership, sys);
  const off_t copyFrom = encoding == TextEncoding::Utf16Le ? 0 : file.textStart;
  if (!settings.search.empty()) {
    StreamedReplacement replacement(page, encoding, settings.search, settings.replacement);
    ByteText& out = buffers.write;
    out.clear();
    out.reserve(2 * kPiece);
    off_t unchanged = file.textStart - copyFrom;  // the UTF-16 mark
    std::size_t textLength = 0;
    bool changed = false;
    const StreamedReplacement::Emit emit = [&](const char* data, std::size_t size, bool replaced) {
      textLength += size;
      if (!changed) {
        if (!replaced) {
          unchanged += static_cast<off_t>(size);
          return;
        }
        staged->CopyFrom(file.file.Get(), copyFrom, unchanged);
        changed = true;
      }
      if (replaced) CheckTextLength(textLength);
      out.append(data, size);
      if (out.size() >= kPiece) {
        staged->Write(out.data(), out.size());
        out.clear();
      }
    };
    ForEachPiece(sys, file, buffers.read, [&](const char* s, std::size_t n, bool last) {
      replacement.Feed(s, n, last, emit);
      return true;
    });
    if (changed) {
      CheckTextLength(textLength);
      staged->Write(out.data(), out.size());
      out.clear();
      staged->Finish();
      return;
    }
  }
  staged->CopyFrom(file.file.Get(), copyFrom, file.size - copyFrom);
  staged->Finish();
}

}  // namespace quennow
