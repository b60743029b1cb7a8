#include "ParallelRun.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include "FailureText.h"
#include "NewContent.h"
#include "StagedFile.h"
#include "WorkerThreads.h"

namespace quennow {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// One file's way through the run: staged by a worker, then put in place by
// the calling thread.
struct Row {
  RowResult result;
  std::unique_ptr<PreparedFile> prepared;
  bool ready = false;  // the worker is done with it
};

// Stages row i (or previews it), catching its failure into the row.
void StageRow(const AnsiCodePage& page, std::size_t i, const std::string& path, const RunSettings& settings,
              RunMode mode, RunBuffers& buffers, Row& row, SystemCalls& sys, const RowProgress& progress) {
  if (progress) {
    buffers.progress = [&progress, i](std::uint64_t done, std::uint64_t total) { progress(i, done, total); };
  }
  try {
    if (mode == RunMode::Preview) {
      row.result.outcome = PreviewFile(page, path, settings, buffers, sys);
    } else {
      row.prepared = PrepareFile(page, path, settings, buffers, sys);
      row.result.outcome = row.prepared->outcome;
    }
  } catch (...) {
    row.result.failure = std::current_exception();
    row.prepared.reset();
  }
}

// What tells the file a path names from every other: on POSIX systems the
// device and inode of the name itself (a link is not followed: the run
// replaces the link), so that "d/x.txt" and "d/sub/../x.txt", or two hard
// links, are one file; where the name cannot be asked about, and on Windows
// (whose full paths already fold "..", and whose seam gives no file
// number), the full path.
std::string FileKey(const std::string& path, SystemCalls& sys) {
#ifndef _WIN32
  struct stat st {};
  if (sys.Fstatat(AT_FDCWD, path.c_str(), &st) == 0) {
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  }
#endif
  return FullPath(path, sys);
}

// For each row, the nearest earlier row that names the same file, or kNone.
std::vector<std::size_t> EarlierNamings(std::span<const std::string> paths, SystemCalls& sys) {
  std::vector<std::size_t> earlier(paths.size(), kNone);
  std::unordered_map<std::string, std::size_t> last;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    auto [at, added] = last.try_emplace(FileKey(paths[i], sys), i);
    if (!added) {
      earlier[i] = at->second;
      at->second = i;
    }
  }
  return earlier;
}

// The workers and what they share. Rows are handed out in list order; the
// calling thread takes them back in the same order.
class Workers : WorkerThreads {
 public:
  Workers(const AnsiCodePage& page, std::span<const std::string> paths, const RunSettings& settings, RunMode mode,
          unsigned jobs, unsigned pieceJobs, SystemCalls& sys, const RowProgress& progress)
      : page_(page), paths_(paths), settings_(settings), mode_(mode), sys_(sys), progress_(progress),
        pieceJobs_(pieceJobs),
        swept_(SweptFolders(paths, mode, sys)), rows_(paths.size()),
        earlier_(EarlierNamings(paths, sys)), ahead_(2 * static_cast<std::size_t>(jobs)) {
    Start(jobs, [this] { Work(); });
  }

  // Stops the workers and waits for them; then the rows go, and with them
  // whatever was staged and not put in place (StagedFile's destructor).
  ~Workers() { Stop(); }

  // Row i, once its worker is done with it.
  Row& Take(std::size_t i) {
    std::unique_lock lock(mutex_);
    staged_.wait(lock, [&] { return rows_[i].ready; });
    return rows_[i];
  }

  // Row i is done (in place, reported): rows behind it may start.
  void Finished(std::size_t i) {
    {
      std::lock_guard lock(mutex_);
      finished_ = i + 1;
    }
    wanted_.notify_all();
  }

 private:
  // The clean-up of the run's folders, done before any worker starts.
  static std::set<std::string> SweptFolders(std::span<const std::string> paths, RunMode mode, SystemCalls& sys) {
    RunBuffers buffers;
    if (mode == RunMode::Convert) RemoveStaleTemporariesOfRun(paths, buffers, sys);
    return std::move(buffers.sweptFolders);
  }

  // Whether the next row may start: it is not too far ahead of the row being
  // put in place, and the file it names is not still on its way from an
  // earlier row.
  bool NextMayStart() const {
    if (next_ >= rows_.size()) return false;
    if (next_ >= finished_ + ahead_) return false;
    return earlier_[next_] == kNone || earlier_[next_] < finished_;
  }

  void Work() {
    RunBuffers buffers;  // this worker's own, from file to file
    buffers.pieceJobs = pieceJobs_;
    buffers.sweptFolders = swept_;
    std::unique_lock lock(mutex_);
    for (;;) {
      wanted_.wait(lock, [&] { return stopping_ || next_ >= rows_.size() || NextMayStart(); });
      if (stopping_ || next_ >= rows_.size()) return;
      const std::size_t i = next_++;
      lock.unlock();
      StageRow(page_, i, paths_[i], settings_, mode_, buffers, rows_[i], sys_, progress_);
      lock.lock();
      rows_[i].ready = true;
      staged_.notify_all();
      // The row taken may have been the one another worker waits behind.
      wanted_.notify_all();
    }
  }

  const AnsiCodePage& page_;
  std::span<const std::string> paths_;
  const RunSettings& settings_;
  RunMode mode_;
  SystemCalls& sys_;
  const RowProgress& progress_;
  unsigned pieceJobs_;
  const std::set<std::string> swept_;  // folders cleaned up before the workers started
  std::condition_variable staged_;  // a row is ready
  std::vector<Row> rows_;
  std::vector<std::size_t> earlier_;
  std::size_t ahead_;
  std::size_t next_ = 0;      // the next row to hand out
  std::size_t finished_ = 0;  // rows in front of this are done
};

// Puts row i's staged file in place, unless it failed already.
void CommitRow(Row& row, RunMode mode, bool durable, SystemCalls& sys) {
  if (row.result.failure || mode == RunMode::Preview) return;
  try {
    CommitPreparedFile(*row.prepared, durable, sys);
  } catch (...) {
    row.result.failure = std::current_exception();
  }
  row.prepared.reset();
}

}  // namespace

unsigned DefaultJobs() {
  const unsigned processors = std::thread::hardware_concurrency();
  return processors == 0 ? 1 : processors;
}

void RunFilesInOrder(const AnsiCodePage& page, std::span<const std::string> paths, const RunSettings& settings,
                     RunMode mode, unsigned jobs, const RowDone& rowDone, SystemCalls& sys,
                     const RowProgress& progress) {
  const unsigned wanted = std::max(jobs, 1u);
  jobs = std::clamp<unsigned>(jobs, 1, static_cast<unsigned>(std::max<std::size_t>(paths.size(), 1)));
  // Threads the files leave over go to each file's conversion.
  const unsigned pieceJobs = wanted / jobs;
  if (jobs == 1) {
    // One file after the other on this thread, with no worker to wait for.
    RunBuffers buffers;
    buffers.pieceJobs = pieceJobs;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      Row row;
      StageRow(page, i, paths[i], settings, mode, buffers, row, sys, progress);
      CommitRow(row, mode, settings.durable, sys);
      if (!rowDone(i, row.result)) return;
    }
    return;
  }
  Workers workers(page, paths, settings, mode, jobs, pieceJobs, sys, progress);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    Row& row = workers.Take(i);
    CommitRow(row, mode, settings.durable, sys);
    if (!rowDone(i, row.result)) return;
    workers.Finished(i);
  }
}

}  // namespace quennow
