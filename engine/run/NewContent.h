#pragma once
// The new content of one file of a run, written beside it (StagedFile) in
// pieces through buffers that serve file after file.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "AnsiCodePage.h"
#include "FileSite.h"
#include "StagedFile.h"
#include "SystemCalls.h"

namespace quennow {

struct RunSettings;
struct FileOutcome;

// Buffers kept from one file to the next: their pages are touched once a run.
struct RunBuffers {
  ByteText read;
  ByteText replaced;
  ByteText write;
  // The folders (as paths name them) whose stale hidden files this run removed.
  std::set<std::string> sweptFolders;
  // The last file's folder, for the next file in it (FileSite.h).
  KeptFolder folder;
  // When set, called after each piece of the pass that makes a file's new
  // content, with the text's bytes read so far and in all, so that a window
  // can show how far a long file has come. Not called when the file's bytes
  // are only copied.
  std::function<void(std::uint64_t done, std::uint64_t total)> progress;
  ByteText window;  // the replacement's: a piece and what is held back from the last
  // Threads one big file's conversion may use, the one staging it included
  // (PieceConversion.h); 1: that one alone.
  unsigned pieceJobs = 1;
};

// Opens the site's file for a run: a small file is read whole into
// `buffers` at once. The page's own mark, where it has one (GB18030), is
// read as a mark.
OpenedTextFile OpenForRun(const AnsiCodePage& page, const FileSite& site, RunBuffers& buffers, SystemCalls& sys);

// Tells the encoding of the opened `file` (a pass over an unmarked file's
// text when that is needed), and writes what the run stores for it into
// `*staged`, finished: the replaced text, converted under the export
// format. Bytes that stay as they are in the file are copied by the kernel.
// When those bytes are the file's own, nothing is made (`*staged` stays
// empty) and the outcome says it is unchanged. With `staged` null (a
// preview) the same work is done and nothing is created or written.
// `beforeChange`, when set, is called once where the content is first found
// to differ, before anything is made (OutputUntilChanged), and may refuse
// the file by throwing. Returns what was found and done.
// Throws Failure as reading, converting and writing do; `*staged` then holds
// nothing, or a file its destruction removes.
FileOutcome StageNewContent(const AnsiCodePage& page, const FileSite& site, const OpenedTextFile& file,
                            const RunSettings& settings, RunBuffers& buffers, std::optional<StagedFile>* staged,
                            SystemCalls& sys, std::function<void()> beforeChange = nullptr);

}  // namespace quennow
