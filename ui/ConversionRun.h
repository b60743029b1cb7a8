#pragma once
// The start button's run, on a thread of its own so that the window goes on
// painting and answering while files are converted. The run takes the rows
// and the typed settings as they are when it starts and converts the files
// in list order; the window's thread hears of its progress through
// Deliver() and alone touches the list and the boxes.
//
// A stop is asked for between files only: the file being converted always
// reaches its own safe end (its new file complete and in place, or removed),
// later rows stay "待命" and their files untouched (what was prepared for
// them ahead, on other threads, is removed, never put in place).

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AnsiCodePage.h"
#include "FormCommands.h"
#include "SystemCalls.h"
#include "UserDialogs.h"

namespace quennow {

// How far one file has come: bytes of its text done and in all.
using FileProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;
// Converts one file of a run, reporting progress as it goes; throws Failure.
// Called on the run's thread.
using FileConversion = std::function<void(const std::string& path, const FileProgress& progress)>;
// How far row `row`'s file has come; may be called from several threads.
using RowsProgress = std::function<void(std::size_t row, std::uint64_t done, std::uint64_t total)>;
// Row `row` is done (its file in place); returns whether the run goes on.
using RowFinished = std::function<bool(std::size_t row)>;
// Row `row`'s file failed (its original left as it was); returns whether
// the run goes on with the next row, as the user answers.
using RowFailed = std::function<bool(std::size_t row, std::exception_ptr failure)>;
// Converts a run's files, putting them in place in list order, calling
// `finished` or `failed` for each and ending early when it returns false;
// throws only a failure that is no file's own. Called on the run's thread.
using RowsConversion = std::function<void(const std::vector<std::string>& paths, const RowsProgress& progress,
                                          const RowFinished& finished, const RowFailed& failed)>;

// What a window does for a run besides showing its rows.
class RunView {
 public:
  virtual ~RunView() = default;
  // Called on the run's thread: the window's thread is to call Deliver()
  // soon (a queued call, a posted message). Must neither block nor touch the
  // window. Not called again until Deliver() has run.
  virtual void PostDeliver() = 0;
  // A run has started (true) or ended (false, after its last box): what
  // would change the run (the list's edits, 开始转换, 导入, 删除, 清空) is
  // disabled while it goes on.
  virtual void RunStateChanged(bool running) = 0;
  // How far the whole run has come, in steps; a view may show it (the
  // taskbar button on Windows).
  virtual void RunProgress(std::uint64_t completed, std::uint64_t total) {
    static_cast<void>(completed);
    static_cast<void>(total);
  }
};

// The notice after a stop: how many files were converted (and failed).
std::string StoppedNotice(std::size_t filesDone, std::size_t filesFailed = 0);
// The notice at the end of a run in which files failed.
std::string FailedFilesNotice(std::size_t filesDone, std::size_t filesFailed);
// Asked after a file failed, with more rows to go: 是 goes on, 否 stops.
std::string GoOnQuestion(const std::string& reason);
// Asked by 开始转换 when rows are "OK" already: whether to run them again.
std::string RerunQuestion(std::size_t filesDone);

class ConversionRun {
 public:
  // All three must outlive the run. Call every member on the window's
  // thread.
  ConversionRun(FileListControl& list, UserDialogs& dialogs, RunView& view);
  // Stops a run that is still going at its current file's safe end and
  // waits for it: a closed window never leaves a half-written file.
  ~ConversionRun();
  ConversionRun(const ConversionRun&) = delete;
  ConversionRun& operator=(const ConversionRun&) = delete;

  // From the start until the run's last box has been shown.
  bool Running() const { return worker_ != nullptr; }

  // 开始转换: with no rows, the notice "请导入文件"; otherwise the typed
  // texts in the code page (a character it lacks throws Failure before any
  // file is touched), where rows are "OK" already RerunQuestion (否: no
  // run), and a run over every row in order, files prepared on
  // `jobs` threads (one per processor unless given) and put in place in
  // list order. Returns at once. Ignored while a run goes on.
  void Start(const AnsiCodePage& page, const TypedSettings& typed, SystemCalls& sys = SystemCalls::Real(),
             unsigned jobs = 0);
  // The same run with each file handed to `convert`, one after the other
  // (tests stand in a slow engine here).
  void StartWith(FileConversion convert);
  // The same run over the rows' files by `convert`.
  void StartRows(RowsConversion convert);

  // Esc or closing the window during a run: asks whether to stop (是/否) and
  // on Yes has the run stop after its current file. While the question is
  // up the current file goes on to its end and no further one is begun.
  // True on Yes. Without a run nothing is asked and the answer is false.
  bool AskToStop();

  // On the window's thread, after PostDeliver: rows done turn "OK", rows
  // failed "失败" with their reasons, the current row shows its progress and
  // is kept in view; after a failure with rows to go, GoOnQuestion (the run
  // waits for the answer); once the run has ended, the notice "已转换替换完毕"
  // (FailedFilesNotice when files failed), the notice of a stop or the error
  // box of a failure that was no file's own, then RunStateChanged(false).
  void Deliver();

 private:
  struct Worker;
  void Finish();

  FileListControl& list_;
  UserDialogs& dialogs_;
  RunView& view_;
  std::unique_ptr<Worker> worker_;
  std::size_t rowsMarked_ = 0;
  std::size_t failuresMarked_ = 0;
  std::size_t rowShown_ = 0;
  int percentShown_ = -1;
  bool asking_ = false;
};

}  // namespace quennow
