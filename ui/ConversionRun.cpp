#include "ConversionRun.h"

#ifndef _WIN32
#include <locale.h>
#endif

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "AppTexts.h"
#include "ConvertAll.h"
#include "ParallelRun.h"
#include "ErrorGuard.h"
#include "FailureText.h"
#include "UserText.h"

namespace quennow {
namespace {

ExportFormat FormatAt(int index) {
  switch (index) {
    case 1: return ExportFormat::ExportGbk;
    case 2: return ExportFormat::ExportUtf8;
    default: return ExportFormat::ExportKeep;
  }
}

// What the run's thread has reported, as the window's thread takes it.
struct RunReport {
  std::size_t filesDone = 0;  // rows ended, done or failed
  std::vector<std::pair<std::size_t, std::string>> failures;  // rows failed, with the reason shown
  bool failurePending = false;  // the last failure waits for GoOnQuestion's answer
  int percent = -1;  // of the file after the last one ended; -1: none shown
  bool ended = false;
  bool stopped = false;  // ended by a stop, with files left
  std::exception_ptr failure;  // one that was no file's own
};

// Whole per cent of a file; none for a file done in one piece.
int PercentOf(std::uint64_t done, std::uint64_t total) {
  if (total == 0 || done >= total) return -1;
  return static_cast<int>(done * 100 / total);
}

}  // namespace

std::string StoppedNotice(std::size_t filesDone, std::size_t filesFailed) {
  std::string notice = "已停止，已转换替换 " + std::to_string(filesDone) + " 个文件";
  if (filesFailed > 0) notice += "，失败 " + std::to_string(filesFailed) + " 个";
  return notice;
}

std::string FailedFilesNotice(std::size_t filesDone, std::size_t filesFailed) {
  return "已转换替换 " + std::to_string(filesDone) + " 个文件，失败 " + std::to_string(filesFailed) +
         " 个（状态为“失败”的行，鼠标停在上面或双击可看原因）";
}

std::string GoOnQuestion(const std::string& reason) {
  return reason + "\n\n要继续转换其余的文件吗？（是：继续；否：停止）";
}

struct ConversionRun::Worker {
  Worker(std::vector<std::string> runPaths, RowsConversion conversion, RunView& runView)
      : paths(std::move(runPaths)), convert(std::move(conversion)), view(runView), thread([this] { Run(); }) {}
  ~Worker() {
    Pause(false, true);
    thread.join();
  }

  // The user's answer to GoOnQuestion.
  void Answer(bool goOn) {
    {
      const std::lock_guard lock(mutex);
      answer = goOn;
      report.failurePending = false;
    }
    resumed.notify_all();
  }

  // While the window asks whether to stop, no further file is put in place;
  // a stop ends a pause too.
  void Pause(bool pause, bool stopNow = false) {
    {
      const std::lock_guard lock(mutex);
      paused = pause;
      if (stopNow) stop = true;
    }
    resumed.notify_all();
  }

  void Run() noexcept {
#ifndef _WIN32
    // The system's reasons in failure texts speak the window thread's
    // language, even where that thread has a locale of its own.
    if (startLocale != static_cast<locale_t>(0)) ::uselocale(startLocale);
#endif
    RunReport last;
    try {
      convert(
          paths,
          [&](std::size_t row, std::uint64_t done, std::uint64_t total) {
            // Only the row after the last one done shows its per cent.
            const int percent = PercentOf(done, total);
            Report([&](RunReport& report) {
              if (row != report.filesDone || percent == report.percent) return false;
              report.percent = percent;
              return true;
            });
          },
          [&](std::size_t row) {
            Report([&](RunReport& report) {
              report.filesDone = row + 1;
              report.percent = -1;
              return true;
            });
            if (row + 1 == paths.size()) return false;
            std::unique_lock lock(mutex);
            resumed.wait(lock, [&] { return !paused || stop; });
            last.stopped = stop;
            return !last.stopped;
          },
          [&](std::size_t row, std::exception_ptr failure) {
            const bool more = row + 1 < paths.size();
            std::string reason = FailedRowReason(UserMessageOf(failure));
            Report([&](RunReport& report) {
              report.filesDone = row + 1;
              report.percent = -1;
              report.failures.emplace_back(row, std::move(reason));
              report.failurePending = more;
              return true;
            });
            if (!more) return false;
            // The next file waits for the answer.
            std::unique_lock lock(mutex);
            resumed.wait(lock, [&] { return answer.has_value() || stop; });
            const bool goOn = answer.value_or(false) && !stop;
            answer.reset();
            last.stopped = !goOn;
            return goOn;
          });
    } catch (...) {
      last.failure = std::current_exception();
    }
    Report([&](RunReport& report) {
      report.ended = true;
      report.stopped = last.stopped;
      report.failure = last.failure;
      return true;
    });
  }

  // Changes the report and, when it changed and no delivery is already on
  // its way, asks the window's thread for one: a slow window sees one
  // delivery for many changes, never a queue of them.
  template <class Change>
  void Report(Change change) {
    {
      const std::lock_guard lock(mutex);
      if (!change(report)) return;
    }
    if (!deliveryPosted.exchange(true)) view.PostDeliver();
  }

  RunReport Take() {
    const std::lock_guard lock(mutex);
    // Cleared under the lock: a change made after this read posts again.
    deliveryPosted = false;
    return report;
  }

  const std::vector<std::string> paths;
  const RowsConversion convert;
  RunView& view;
  std::atomic<bool> stop{false};
  std::atomic<bool> deliveryPosted{false};
  std::mutex mutex;
  std::condition_variable resumed;
  bool paused = false;  // guarded by mutex
  std::optional<bool> answer;  // guarded by mutex: GoOnQuestion's, until taken
  RunReport report;     // guarded by mutex
#ifndef _WIN32
  const locale_t startLocale = ::uselocale(static_cast<locale_t>(0));
#endif
  // Last: the thread starts once everything above is in place.
  std::thread thread;
};

ConversionRun::ConversionRun(FileListControl& list, UserDialogs& dialogs, RunView& view)
    : list_(list), dialogs_(dialogs), view_(view) {}

ConversionRun::~ConversionRun() = default;

std::string RerunQuestion(std::size_t filesDone) {
  return std::string(kRerunQuestionStart) + std::to_string(filesDone) + std::string(kRerunQuestionEnd);
}

void ConversionRun::Start(const AnsiCodePage& page, const TypedSettings& typed, SystemCalls& sys, unsigned jobs) {
  if (Running()) return;
  if (list_.Rows().Count() < 1) {
    dialogs_.Notice(kEmptyListNotice);
    return;
  }
  RunSettings settings;
  // A character the code page lacks is refused here, before any file is
  // touched: written as "?", it would search for (or put in) a real "?".
  settings.search = EncodeUserText(page, typed.search, TypedField::TypedSearch);
  settings.replacement = EncodeUserText(page, typed.replacement, TypedField::TypedReplacement);
  settings.format = FormatAt(typed.formatIndex);
  // A second run over a file replaces in what the first one wrote
  // (公司→新公司 makes 新新公司): asked, not done silently.
  std::size_t done = 0;
  for (std::size_t row = 0; row < list_.Rows().Count(); ++row) {
    done += list_.Rows().Status(row) == RowStatus::StatusDone ? 1 : 0;
  }
  if (done > 0 && !dialogs_.Question(RerunQuestion(done), kClearQuestionCaption)) return;
  if (jobs == 0) jobs = DefaultJobs();
  StartRows([page, settings = std::move(settings), &sys, jobs](const std::vector<std::string>& paths,
                                                               const RowsProgress& progress,
                                                               const RowFinished& finished, const RowFailed& failed) {
    RunFilesInOrder(
        page, paths, settings, RunMode::Convert, jobs,
        [&](std::size_t row, const RowResult& result) {
          return result.failure ? failed(row, result.failure) : finished(row);
        },
        sys, progress);
  });
}

void ConversionRun::StartWith(FileConversion convert) {
  StartRows([convert = std::move(convert)](const std::vector<std::string>& paths, const RowsProgress& progress,
                                           const RowFinished& finished, const RowFailed& failed) {
    for (std::size_t row = 0; row < paths.size(); ++row) {
      try {
        convert(paths[row], [&](std::uint64_t done, std::uint64_t total) { progress(row, done, total); });
      } catch (...) {
        if (!failed(row, std::current_exception())) return;
        continue;
      }
      if (!finished(row)) return;
    }
  });
}

void ConversionRun::StartRows(RowsConversion convert) {
  if (Running()) return;
  const auto paths = list_.Rows().Paths();
  rowsMarked_ = 0;
  failuresMarked_ = 0;
  rowShown_ = 0;
  percentShown_ = -1;
  // The run works on its own copy of the paths, taken now.
  worker_ = std::make_unique<Worker>(std::vector<std::string>(paths.begin(), paths.end()), std::move(convert), view_);
  view_.RunStateChanged(true);
  view_.RunProgress(0, paths.size());
}

bool ConversionRun::AskToStop() {
  if (!Running() || asking_) return false;
  // The run goes on while the question is up; its end waits for the answer,
  // so that no second box opens over this one.
  asking_ = true;
  // The file being converted goes on to its end; the next waits for the
  // answer, so that a stop leaves the rows as they were when it was asked.
  worker_->Pause(true);
  const bool stop = dialogs_.Question(kStopQuestion, kClearQuestionCaption);
  asking_ = false;
  worker_->Pause(false, stop);
  // A delivery that came during the question may have found the run ended.
  view_.PostDeliver();
  return stop;
}

void ConversionRun::Deliver() {
  if (!worker_) return;
  const RunReport report = worker_->Take();
  for (; rowsMarked_ < report.filesDone; ++rowsMarked_) {
    if (failuresMarked_ < report.failures.size() && report.failures[failuresMarked_].first == rowsMarked_) {
      list_.MarkFailed(rowsMarked_, report.failures[failuresMarked_++].second);
    } else {
      list_.MarkDone(rowsMarked_);
    }
  }
  const std::size_t count = worker_->paths.size();
  if (report.filesDone != rowShown_ || report.percent != percentShown_) {
    if (percentShown_ >= 0) list_.ShowProgress(rowShown_, -1);
    rowShown_ = report.filesDone;
    percentShown_ = report.percent;
    if (rowShown_ < count && !report.ended) {
      if (percentShown_ >= 0) list_.ShowProgress(rowShown_, percentShown_);
      list_.ShowRow(rowShown_);
    }
    view_.RunProgress(report.filesDone * 100 + static_cast<std::uint64_t>(report.percent < 0 ? 0 : report.percent),
                      count * 100);
  }
  if (report.failurePending && !asking_) {
    // The run waits for the answer; Esc meanwhile asks nothing more.
    asking_ = true;
    const bool goOn = dialogs_.Question(GoOnQuestion(report.failures.back().second), kClearQuestionCaption);
    asking_ = false;
    worker_->Answer(goOn);
    view_.PostDeliver();
    return;
  }
  if (report.ended && !asking_) Finish();
}

void ConversionRun::Finish() {
  // The thread has reported its end: joining it waits no longer than its
  // return.
  std::unique_ptr<Worker> worker = std::move(worker_);
  const RunReport report = worker->Take();
  worker.reset();
  if (percentShown_ >= 0) list_.ShowProgress(rowShown_, -1);
  percentShown_ = -1;
  // The failure that ended the run goes to the error box as any handler's
  // would; nothing here may keep the window from coming back to life.
  RunGuarded(dialogs_, [&] {
    if (report.failure) std::rethrow_exception(report.failure);
    const std::size_t failed = report.failures.size();
    const std::size_t done = report.filesDone - failed;
    if (report.stopped) {
      dialogs_.Notice(StoppedNotice(done, failed));
    } else if (failed > 0) {
      dialogs_.Notice(FailedFilesNotice(done, failed));
    } else {
      dialogs_.Notice(kRunFinishedNotice);
    }
  });
  view_.RunStateChanged(false);
}

}  // namespace quennow
