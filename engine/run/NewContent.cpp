#include "NewContent.h"

#include <algorithm>
#include <utility>

#include "AnsiConversion.h"
#include "BackgroundLook.h"
#include "Big5Check.h"
#include "CodePageConverter.h"
#include "ConversionRefusal.h"
#include "ConvertAll.h"
#include "Failure.h"
#include "FailureText.h"
#include "OutputUntilChanged.h"
#include "PieceConversion.h"
#include "StreamedConversion.h"
#include "StreamedReplacement.h"
#include "TableInPieces.h"
#include "TextEncoding.h"
#include "TextFile.h"
#include "Utf8RunCheck.h"

namespace quennow {
namespace {

// Pieces of a file read in turn are small enough to stay in the
// processor's second-level cache between the kernel's copy into them and
// the search over them: a 100 MB file with nothing to find took 39 ms of
// CPU in 1 MiB pieces and 25 ms in 128 KiB ones.
constexpr std::size_t kPiece = std::size_t{1} << 17;
// A file up to this size is read whole, in one call, and held.
constexpr std::size_t kHeldWhole = std::size_t{1} << 20;
// Pieces converted on several threads are smaller: each piece held in
// flight has its own text and output buffers, touched for the first time
// (a page fault per 4 KiB) when the run starts; with 1 MiB pieces a 100 MB
// conversion on two threads took twice the faults of one thread, with 4 MiB
// pieces three times the system time.
constexpr std::size_t kParallelPiece = std::size_t{1} << 18;
// Below this, a conversion is not worth the threads.
constexpr off_t kParallelFrom = off_t{4} << 20;

// Reads `want` bytes of the file at `at` to `to`; a file that turns out
// shorter is "Stream read error".
void ReadTextAt(SystemCalls& sys, const FileSite& site, const OpenedTextFile& file, char* to, std::size_t want,
                off_t at) {
  if (want > 0 && ReadFileAt(sys, file.file.Get(), to, want, at) != want) {
    throw Failure(StreamReadText(site.Path(), 0, sys));
  }
}

// Calls piece(data, size, last) for the text of the file in pieces of
// kPiece bytes, from `from` to the file's size when it was opened, until
// piece returns false; each piece is read to into(size). A file that turns
// out shorter is "Stream read error". A file held whole in `buffer` is one
// piece, read no more.
template <typename Piece, typename Into>
void ForEachPieceInto(SystemCalls& sys, const FileSite& site, const OpenedTextFile& file, const ByteText& buffer,
                      Piece piece, Into into) {
  if (file.held) {
    const std::size_t start = static_cast<std::size_t>(file.textStart);
    const std::size_t size = static_cast<std::size_t>(file.size);
    piece(buffer.data() + start, size > start ? size - start : 0, true);
    return;
  }
  off_t at = file.textStart;
  for (;;) {
    const off_t left = file.size > at ? file.size - at : 0;
    const std::size_t want = left < static_cast<off_t>(kPiece) ? static_cast<std::size_t>(left) : kPiece;
    char* to = into(want);
    ReadTextAt(sys, site, file, to, want, at);
    at += static_cast<off_t>(want);
    const bool last = at >= file.size;
    if (!piece(static_cast<const char*>(to), want, last) || last) return;
  }
}

// Gives `buffer` room for a piece, unless it holds the whole file already.
void MakeRoomForPieces(ByteText& buffer, const OpenedTextFile& file) {
  if (!file.held && buffer.size() < kPiece) buffer.resize(kPiece);
}

// ForEachPieceInto with every piece read to `buffer`.
template <typename Piece>
void ForEachPiece(SystemCalls& sys, const FileSite& site, const OpenedTextFile& file, ByteText& buffer, Piece piece) {
  MakeRoomForPieces(buffer, file);
  ForEachPieceInto(sys, site, file, buffer, piece, [&](std::size_t) { return buffer.data(); });
}

// When a run looks through a file taken for code-page text by its first
// bytes for UTF-8 in all of it (Utf8RunCheck), to refuse it where found
// (RefuseTwoReadings).
enum class Utf8Look {
  Never,
  // Converted or written as GBK: the run's pass over its text looks.
  Always,
  // Replaced alone: only once the run finds something to replace does it
  // look, from the text's first byte. A replacement that finds nothing
  // writes nothing, and the look would more than double its time (20 ms
  // to 45 ms of CPU over 100 MB of GBK text).
  OnceChanged,
};

TextEncoding EncodingOfFile(const AnsiCodePage& page, const RunSettings& settings, const FileSite& site,
                            const OpenedTextFile& file, RunBuffers& buffers, SystemCalls& sys, Utf8Look& look) {
  look = Utf8Look::Never;
  // Told even with nothing to find or convert: the reports name it.
  if (const auto known = EncodingOfMark(file.mark, settings.unmarked)) return *known;
  // A file a run changes; kept as it is, any reading of it changes nothing.
  const bool changes = settings.format != ExportFormat::ExportKeep || !settings.search.empty();
  UnmarkedTextCheck check;
  std::optional<Big5Check> big5;
  if (changes && page.Number() == kGbkCodePage) big5.emplace();
  ForEachPiece(sys, site, file, buffers.read, [&](const char* s, std::size_t n, bool) {
    check.Feed(s, n);
    if (big5 && !big5->Decided()) big5->Feed(s, n);
    return !check.Settled() || (big5 && !big5->Decided());
  });
  // The line and column of the damage: the text in front of it read again.
  const auto damageAt = [&] {
    TextPosition at;
    std::size_t seen = 0;
    ForEachPiece(sys, site, file, buffers.read, [&](const char* s, std::size_t n, bool) {
      const std::size_t take = std::min(n, check.FirstDamage() - seen);
      at = AdvanceUtf8(at, s, take);
      seen += take;
      return seen < check.FirstDamage();
    });
    return at;
  };
  if (check.Damaged()) {
    throw Failure(DamagedUtf8Text(site.Path(), check.DamagedBytes(), damageAt(), check.DamagedPlaces(), sys));
  }
  if (changes && check.Ambiguous()) {
    throw Failure(DamagedUtf8Text(site.Path(), check.DamagedBytes(), damageAt(), check.DamagedPlaces(), sys, true));
  }
  // Read as code-page text, UTF-16 would be converted into garbage, or have
  // code-page bytes written into it; so would Big5 read as GBK.
  const auto utf16 = check.Utf16WithoutMark();
  if (changes && utf16 != UnmarkedTextCheck::Utf16Order::None) {
    throw Failure(Utf16WithoutMarkText(site.Path(), utf16 == UnmarkedTextCheck::Utf16Order::BigEndian, sys));
  }
  const TextEncoding encoding = check.Result(page);
  if (encoding == TextEncoding::CodePage && big5 && big5->ReadsAsBig5()) throw Failure(Big5Text(site.Path(), sys));
  if (encoding == TextEncoding::CodePage) {
    if (settings.format != ExportFormat::ExportKeep) {
      look = Utf8Look::Always;
    } else if (Replaces(settings)) {
      look = Utf8Look::OnceChanged;
    }
  }
  return encoding;
}

// The line and column of the byte at `offset` of the file's text.
TextPosition PositionAt(std::size_t offset, const FileSite& site, const OpenedTextFile& file, RunBuffers& buffers,
                        SystemCalls& sys) {
  TextPosition at;
  std::size_t seen = 0;
  ForEachPiece(sys, site, file, buffers.read, [&](const char* s, std::size_t n, bool) {
    const std::size_t take = std::min(n, offset - seen);
    at = AdvanceUtf8(at, s, take);
    seen += take;
    return seen < offset;
  });
  return at;
}

// Feeds `look` the first `size` bytes of the file's text, read again into
// `buffer`, while goOn() says so.
void LookThroughStart(Utf8RunCheck& look, std::size_t size, const FileSite& site, const OpenedTextFile& file,
                      ByteText& buffer, SystemCalls& sys, const std::function<bool()>& goOn = [] { return true; }) {
  if (size == 0) return;
  std::size_t seen = 0;
  ForEachPiece(sys, site, file, buffer, [&](const char* s, std::size_t n, bool) {
    const std::size_t take = std::min(n, size - seen);
    look.Feed(s, take);
    seen += take;
    return seen < size && !look.Found() && goOn();
  });
}

// The line (from 1) of the byte at `offset` of the file's text.
std::size_t LineAt(std::size_t offset, const FileSite& site, const OpenedTextFile& file, RunBuffers& buffers,
                   SystemCalls& sys) {
  return PositionAt(offset, site, file, buffers, sys).line;
}

// A file taken for code-page text that holds UTF-8 too (`utf8At`, where
// Utf8RunCheck found it): weighed on the whole text, UTF-8 damaged at a few
// places (the bad bytes that decided it at its start, none a stretch of
// code-page text) names both readings; otherwise it holds two encodings, and
// the first line of each is named.
// Only on the way to a failure, so the file read again costs nothing that
// matters.
[[noreturn]] void RefuseTwoReadings(std::size_t utf8At, const FileSite& site, const OpenedTextFile& file,
                                    RunBuffers& buffers, SystemCalls& sys) {
  UnmarkedTextCheck whole(true);
  ForEachPiece(sys, site, file, buffers.read, [&](const char* s, std::size_t n, bool) {
    whole.Feed(s, n);
    return true;
  });
  // A byte lost, added or changed leaves a few bad bytes at its place.
  constexpr std::size_t kDamageBytes = 4;
  if ((whole.Damaged() || whole.Ambiguous()) && whole.LongestPlace() <= kDamageBytes) {
    throw Failure(DamagedUtf8Text(site.Path(), whole.DamagedBytes(),
                                  PositionAt(whole.FirstDamage(), site, file, buffers, sys), whole.DamagedPlaces(),
                                  sys, true));
  }
  throw Failure(TwoEncodingsText(site.Path(), LineAt(whole.FirstDamage(), site, file, buffers, sys),
                                 LineAt(utf8At, site, file, buffers, sys), sys));
}

// Whether a file whose conversion was refused reads as GB18030 where that
// is worth saying (MayBeGb18030): its text, read again, converts cleanly as
// GB18030. Only on the way to a failure, so the second reading costs nothing
// that matters.
bool ReadsAsGb18030(const AnsiCodePage& page, TextEncoding encoding, bool toPage, const FileSite& site,
                    const OpenedTextFile& file, RunBuffers& buffers, SystemCalls& sys) {
  const AnsiCodePage* gb18030 = MayBeGb18030(page, encoding, toPage) ? Gb18030Page() : nullptr;
  if (gb18030 == nullptr) return false;
  StreamedConversion conversion(*gb18030, encoding, false);
  try {
    ForEachPiece(sys, site, file, buffers.read, [&](const char* s, std::size_t n, bool last) {
      conversion.Feed(s, n, last);
      return true;
    });
  } catch (const ConversionRefused&) {
    return false;
  }
  return true;
}

}  // namespace

OpenedTextFile OpenForRun(const AnsiCodePage& page, const FileSite& site, RunBuffers& buffers, SystemCalls& sys) {
  // Room, not size: memory is touched only as far as files fill it. Filling
  // 1 MiB with zeros first cost a fifth of a run over one small file.
  buffers.read.reserve(kHeldWhole);
  return OpenTextFile(site, sys, &buffers.read, page.LeadBytes().FourByteForms());
}

FileOutcome StageNewContent(const AnsiCodePage& page, const FileSite& site, const OpenedTextFile& file,
                            const RunSettings& settings, RunBuffers& buffers, std::optional<StagedFile>* staged,
                            SystemCalls& sys, std::function<void()> beforeChange) {
  const std::string& path = site.Path();
  Utf8Look look = Utf8Look::Never;
  const TextEncoding encoding = EncodingOfFile(page, settings, site, file, buffers, sys, look);
  std::optional<Utf8RunCheck> utf8Run;
  if (look == Utf8Look::Always) utf8Run.emplace();
  // A big file replaced alone, with a processor to spare, is looked through
  // on a thread of its own once the replacement changes something.
  std::optional<BackgroundLook> aside;
  const bool lookAside = look == Utf8Look::OnceChanged && !file.held && buffers.pieceJobs > 1 &&
                         file.size - file.textStart > kParallelFrom;
  // Refuses the file when its text, now all seen, holds UTF-8 as well.
  const auto checkUtf8Run = [&] {
    if (aside) {
      const Utf8RunCheck& looked = aside->Finish();
      if (looked.Found()) RefuseTwoReadings(looked.FoundAt(), site, file, buffers, sys);
    }
    if (!utf8Run) return;
    utf8Run->Finish();
    if (utf8Run->Found()) RefuseTwoReadings(utf8Run->FoundAt(), site, file, buffers, sys);
  };
  const bool toPage = settings.format == ExportFormat::ExportGbk && encoding != TextEncoding::CodePage;
  const bool toUtf8 = settings.format == ExportFormat::ExportUtf8 && encoding != TextEncoding::Utf8;
  const bool converting = toPage || toUtf8;
  FileOutcome outcome;
  outcome.mark = file.mark;
  outcome.read = encoding;
  outcome.stored = toPage ? TextEncoding::CodePage : toUtf8 ? TextEncoding::Utf8 : encoding;
  const auto gb18030 = [&] {
    // A refusal in a file that holds UTF-8 as well is that file's refusal.
    if (utf8Run) {
      Utf8RunCheck all;
      ForEachPiece(sys, site, file, buffers.read, [&](const char* s, std::size_t n, bool) {
        all.Feed(s, n);
        return !all.Found();
      });
      all.Finish();
      if (all.Found()) RefuseTwoReadings(all.FoundAt(), site, file, buffers, sys);
    }
    return ReadsAsGb18030(page, encoding, toPage, site, file, buffers, sys);
  };
  // Code-page text written as code-page text (全部导出GBK of a GBK file) is
  // not converted, but read as such all the same: bytes that are no
  // character of the page refuse it as a conversion does, where it was
  // reported as written in the page (UTF-16 without a mark that did not
  // show as such, a stray lead byte).
  std::optional<StreamedConversion> pageCheck;
  if (settings.format == ExportFormat::ExportGbk && encoding == TextEncoding::CodePage) {
    pageCheck.emplace(page, encoding, false);
  }
  const auto checkPage = [&](const char* s, std::size_t n, bool last) {
    if (!pageCheck) return;
    try {
      (void)pageCheck->Feed(s, n, last);
    } catch (const ConversionRefused& refused) {
      throw Failure(CannotConvertText(page, path, true, refused.what(), sys, gb18030()));
    }
  };
  // The new file is made only at the first byte that differs from the
  // file's own; a preview makes nothing and finds the same answer.
  OutputUntilChanged output(site, file, buffers.read, staged, sys, std::move(beforeChange));
  const auto copyOut = [&](off_t from, off_t length) { output.Copy(from, length); };
  const auto writeOut = [&](const char* data, std::size_t size) { output.Write(data, size); };
  const auto finish = [&] {
    outcome.changed = output.Finish(settings.durable);
    return outcome;
  };
  // Without a conversion the stored bytes are the file's own, from its first
  // byte for UTF-16 text (whose mark is kept) and from the text's first byte
  // otherwise, except where an occurrence was replaced: up to the first one,
  // the kernel copies them.
  const off_t copyFrom = encoding == TextEncoding::Utf16Le ? 0 : file.textStart;
  if (!converting && !Replaces(settings)) {
    // Code-page text kept as code-page text: read through for UTF-8
    // before it is reported as such.
    if (utf8Run) {
      ForEachPiece(sys, site, file, buffers.read, [&](const char* s, std::size_t n, bool last) {
        utf8Run->Feed(s, n);
        if (!utf8Run->Found()) checkPage(s, n, last);
        return !utf8Run->Found();
      });
      checkUtf8Run();
    }
    copyOut(copyFrom, file.size - copyFrom);
    return finish();
  }

  // A big file converted with nothing to replace: in pieces on several
  // threads, written in order. This thread reads and writes, converts
  // while it waits, and counts as one of the threads the file may use: on
  // two processors one worker converts beside it (two workers besides it
  // measured slower there, every copy into and out of the page cache then
  // waiting on the others).
  const bool inPieces = converting && !Replaces(settings) && !file.held && buffers.pieceJobs > 1 &&
                        CanConvertInPieces(encoding) && file.size - file.textStart > kParallelFrom;
  if (inPieces) {
    try {
      const std::function<void(const char*, std::size_t)> look = [&](const char* s, std::size_t n) {
        if (utf8Run) utf8Run->Feed(s, n);
      };
      ConvertPiecesInParallel(page, encoding, toPage, sys, file.file.Get(), file.textStart, file.size,
                              buffers.pieceJobs - 1, kParallelPiece, writeOut, look);
    } catch (const ConversionRefused& refused) {
      throw Failure(CannotConvertText(page, path, toPage, refused.what(), sys, gb18030()));
    }
    checkUtf8Run();
    return finish();
  }

  std::optional<StreamedReplacement> replacement;
  if (settings.table) {
    if (settings.table->Size() != 0) replacement.emplace(page, encoding, *settings.table, &buffers.window);
  } else if (!settings.search.empty()) {
    replacement.emplace(page, encoding, settings.search, settings.replacement, &buffers.window);
  }
  std::optional<StreamedConversion> conversion;
  if (converting) conversion.emplace(page, encoding, toPage);
  ByteText& out = buffers.write;
  out.clear();
  auto write = [&](const char* data, std::size_t size) {
    if (out.size() + size > kPiece && !out.empty()) {
      writeOut(out.data(), out.size());
      out.clear();
    }
    if (size >= kPiece) {
      writeOut(data, size);
    } else {
      out.append(data, size);
    }
  };
  ByteText& replaced = buffers.replaced;
  replaced.clear();
  bool changed = converting;
  off_t unchanged = file.textStart - copyFrom;  // the UTF-16 mark
  const StreamedReplacement::Emit emit = [&](const char* data, std::size_t size, bool isReplacement) {
    if (!changed) {
      if (!isReplacement) {
        unchanged += static_cast<off_t>(size);
        return;
      }
      if (file.held) {
        // Goes out in one write with the rest of a small file.
        write(buffers.read.data() + copyFrom, static_cast<std::size_t>(unchanged));
      } else {
        copyOut(copyFrom, unchanged);
      }
      changed = true;
    }
    if (conversion) {
      replaced.append(data, size);
    } else {
      write(data, size);
    }
  };
  const std::uint64_t textSize =
      file.size > file.textStart ? static_cast<std::uint64_t>(file.size - file.textStart) : 0;
  std::uint64_t textRead = 0;
  // A big file replaced alone by a table, with a processor to spare: the
  // table's search, most of the pass, goes through its pieces on several
  // threads, and so does the look once something is replaced.
  const bool tableInPieces = replacement && !converting && !pageCheck && !utf8Run && !file.held &&
                             buffers.pieceJobs > 1 && file.size - file.textStart > kParallelFrom &&
                             CanReplaceInPieces(*replacement, kParallelPiece);
  // The replacement searches each piece where it is read.
  if (!replacement) MakeRoomForPieces(buffers.read, file);
  const auto into = [&](std::size_t want) { return replacement ? replacement->Space(want) : buffers.read.data(); };
  if (tableInPieces) {
    std::optional<Utf8RunCheck> looked;
    const ReadPiece read = [&](char* to, std::size_t want, off_t at) { ReadTextAt(sys, site, file, to, want, at); };
    const ReadTextStart readStart = [&](Utf8RunCheck& check, std::size_t size, const std::function<bool()>& goOn) {
      ByteText own;
      LookThroughStart(check, size, site, file, own, sys, goOn);
    };
    ReplaceTableInPieces(*replacement, read, file.textStart, file.size, buffers.pieceJobs - 1, kParallelPiece, emit,
                         look == Utf8Look::OnceChanged ? &looked : nullptr, readStart, [&](std::uint64_t done) {
                           if (buffers.progress) buffers.progress(done, textSize);
                         });
    if (looked && looked->Found()) RefuseTwoReadings(looked->FoundAt(), site, file, buffers, sys);
  } else {
    try {
      ForEachPieceInto(
          sys, site, file, buffers.read,
          [&](const char* s, std::size_t n, bool last) {
            if (utf8Run) utf8Run->Feed(s, n);
            if (aside) aside->Feed(s, n);
            checkPage(s, n, last);
            if (replacement) {
              replacement->Feed(s, n, last, emit);
              if (conversion) {
                const ByteText& converted = conversion->Feed(replaced.data(), replaced.size(), last);
                write(converted.data(), converted.size());
                replaced.clear();
              }
            } else {
              const ByteText& converted = conversion->Feed(s, n, last);
              write(converted.data(), converted.size());
            }
            textRead += n;
            if (look == Utf8Look::OnceChanged && changed && !utf8Run && !aside) {
              // The first change: the text up to here, this piece included,
              // is read again for the look, which goes on with the pieces
              // after it.
              const auto start = static_cast<std::size_t>(textRead);
              if (lookAside) {
                aside.emplace([&, start](Utf8RunCheck& check, const std::function<bool()>& goOn) {
                  ByteText own;
                  LookThroughStart(check, start, site, file, own, sys, goOn);
                });
              } else {
                LookThroughStart(utf8Run.emplace(), start, site, file, buffers.read, sys);
              }
            }
            if (buffers.progress) buffers.progress(textRead, textSize);
            return true;
          },
          into);
    } catch (const ConversionRefused& refused) {
      if (!replacement) throw Failure(CannotConvertText(page, path, toPage, refused.what(), sys, gb18030()));
      // The refusal counted lines and columns in the replaced text; the user
      // needs them in the file. What is refused always comes from the file
      // (replacements are characters of both encodings), and the first
      // refusal there is the same one: the file converted on its own names it.
      StreamedConversion alone(page, encoding, toPage);
      try {
        ForEachPiece(sys, site, file, buffers.read, [&](const char* s, std::size_t n, bool last) {
          alone.Feed(s, n, last);
          return true;
        });
      } catch (const ConversionRefused& inFile) {
        throw Failure(CannotConvertText(page, path, toPage, inFile.what(), sys, gb18030()));
      }
      throw Failure(CannotConvertText(page, path, toPage, refused.what(), sys, gb18030()));
    }
  }
  checkUtf8Run();
  if (changed) {
    writeOut(out.data(), out.size());
  } else {
    copyOut(copyFrom, file.size - copyFrom);
  }
  out.clear();
  if (replacement) {
    outcome.occurrences = replacement->Occurrences();
    outcome.occurrencesByPair = replacement->OccurrencesByPair();
  }
  return finish();
}

}  // namespace quennow
