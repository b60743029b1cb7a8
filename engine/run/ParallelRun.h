#pragma once
// A run over many files on several threads, with every rule of a run on one
// thread kept: files are staged (their new content written beside them) by
// workers in any order, but each is put in place, reported and, on a
// failure, stopped at in list order, from the calling thread.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <span>
#include <string>

#include "ConvertAll.h"

namespace quennow {

enum class RunMode {
  Convert,  // prepare, then put in place (CommitPreparedFile)
  Preview,  // PreviewFile: nothing created, renamed or written
};

// What became of one file.
struct RowResult {
  FileOutcome outcome;
  std::exception_ptr failure;  // set when the file failed; `outcome` then means nothing
};

// Called on the calling thread for row 0, 1, 2... in order, once its file is
// in place (or failed). Returns whether the run goes on; a row it stops at,
// or throws from, is the last: the work already staged for later files is
// discarded (never put in place) and they are not touched again.
using RowDone = std::function<bool(std::size_t row, const RowResult& result)>;

// Called on the thread staging row `row`, after each piece of its new
// content (RunBuffers::progress): a window shows how far a long file has
// come. Rows are staged ahead of the one being put in place, so calls for
// several rows may come at once from different threads.
using RowProgress = std::function<void(std::size_t row, std::uint64_t done, std::uint64_t total)>;

// The files on `jobs` threads (1: all on the calling thread, one after the
// other). Each worker has its own RunBuffers, and no more than twice `jobs`
// files are staged ahead of the row being put in place, so memory and the
// disk space of staged files stay bounded whatever the list's length. A file
// named twice (by the same full path) is staged the second time only after
// the first has been put in place, from the content that left. Returns when
// every row is done or the run stopped, with no worker left running.
void RunFilesInOrder(const AnsiCodePage& page, std::span<const std::string> paths, const RunSettings& settings,
                     RunMode mode, unsigned jobs, const RowDone& rowDone, SystemCalls& sys = SystemCalls::Real(),
                     const RowProgress& progress = {});

// The threads a run uses when the user names none: one per processor.
unsigned DefaultJobs();

}  // namespace quennow
