// How the window copes with long lists: appending, scrolling through and
// deleting 10,000 and 100,000 rows, and a run over 10,000 small files from
// the window against the same run by the engine alone and by quennow-cli.
// Run on the offscreen platform:
//   build/bench/window/quennow-window-bench

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "AnsiCodePage.h"
#include "ConvertAll.h"
#include "Unit1.h"
#include "UserDialogs.h"

extern char** environ;

namespace quennow {

// The banner asks a closed port on this machine: the benchmark never goes
// out to the network, and the strip stays parked as without one.
BannerSource OfflineBanner() { return {QStringLiteral("http://127.0.0.1:1/soft/quennow/"), kBannerTransferTimeout}; }
namespace {

constexpr int kRows = 10'000;

const AnsiCodePage& Gbk() {
  static const AnsiCodePage page = AnsiCodePage::Open(936);
  return page;
}

// Boxes that answer at once; a failure aborts the benchmark.
class SilentDialogs final : public UserDialogs {
 public:
  void Notice(std::string_view) override {}
  void Error(std::string_view text) override { throw std::runtime_error(std::string(text)); }
  bool Question(std::string_view, std::string_view) override { return true; }
  std::optional<std::vector<std::string>> ChooseFiles(const FileChoice&) override { return {}; }
};

// kRows small GBK files in a fresh folder, rewritten (and their backups
// removed) before each timed run so that every run does the same work.
class SmallFiles {
 public:
  SmallFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quennow-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    for (int i = 0; i < kRows; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/f%05d.txt", i);
      paths_.push_back(folder_ + name);
    }
    Reset();
  }
  ~SmallFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  void Reset() const {
    // About 200 bytes of GBK text with a few occurrences of "中".
    static const std::string content = [] {
      std::string text;
      for (int line = 0; line < 8; ++line) text += "\xD6\xD0\xB9\xFA line of text 123\n";
      return text;
    }();
    for (const std::string& path : paths_) {
      ::unlink((path + ".bak").c_str());
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0 || ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
        throw std::runtime_error("cannot write " + path);
      }
      ::close(fd);
    }
  }

  const std::vector<std::string>& Paths() const { return paths_; }

 private:
  std::string folder_;
  std::vector<std::string> paths_;
};

std::vector<std::string> ListedPaths(int rows) {
  std::vector<std::string> paths;
  for (int i = 0; i < rows; ++i) paths.push_back("/home/user/文档/报告/file-" + std::to_string(i) + ".txt");
  return paths;
}

// A shown window with `rows` rows, its list laid out.
std::unique_ptr<TForm1> ListedWindow(UserDialogs& dialogs, const std::vector<std::string>& paths) {
  auto form = std::make_unique<TForm1>(Gbk(), dialogs, paths, OfflineBanner());
  form->show();
  QCoreApplication::processEvents();
  return form;
}

void BM_AppendRows(benchmark::State& state) {
  SilentDialogs dialogs;
  const std::vector<std::string> paths = ListedPaths(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto form = ListedWindow(dialogs, {});
    state.ResumeTiming();
    for (const std::string& path : paths) form->AddFileRow(path);
    QCoreApplication::processEvents();  // the list lays itself out and paints
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AppendRows)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100 pages down from the top, 100 from the middle and the jump to the end,
// each page painted: the cost of a page must not grow with the list.
void BM_ScrollRows(benchmark::State& state) {
  SilentDialogs dialogs;
  auto form = ListedWindow(dialogs, ListedPaths(static_cast<int>(state.range(0))));
  QScrollBar& bar = *form->findChild<QTableView*>(QStringLiteral("m_list"))->verticalScrollBar();
  int pages = 0;
  for (auto _ : state) {
    for (const int start : {0, bar.maximum() / 2}) {
      bar.setValue(start);
      for (int page = 0; page < 100; ++page, ++pages) {
        bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
        form->repaint();
      }
    }
    bar.triggerAction(QAbstractSlider::SliderToMaximum);
    form->repaint();
    ++pages;
  }
  state.counters["per page"] =
      benchmark::Counter(pages, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScrollRows)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// 删除 on the first row (the costliest place: every row after it moves up),
// 100 times, then 清空 on what is left.
void BM_DeleteRows(benchmark::State& state) {
  SilentDialogs dialogs;
  const std::vector<std::string> paths = ListedPaths(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto form = ListedWindow(dialogs, paths);
    auto& list = *form->findChild<QTableView*>(QStringLiteral("m_list"));
    auto& del = *form->findChild<QAbstractButton*>(QStringLiteral("m_del"));
    auto& clear = *form->findChild<QAbstractButton*>(QStringLiteral("m_delall"));
    list.selectRow(0);
    state.ResumeTiming();
    for (int i = 0; i < 100; ++i) del.click();
    QCoreApplication::processEvents();
    clear.click();
    QCoreApplication::processEvents();
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteRows)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RunFromWindow(benchmark::State& state) {
  const SmallFiles files;
  SilentDialogs dialogs;
  for (auto _ : state) {
    state.PauseTiming();
    files.Reset();
    auto form = std::make_unique<TForm1>(Gbk(), dialogs, files.Paths(), OfflineBanner());
    form->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("中"));
    form->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("文"));
    form->show();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    auto& start = *form->findChild<QAbstractButton*>(QStringLiteral("Button1"));
    start.click();
    // The run goes on beside the window; it has ended when 开始转换 is
    // enabled again.
    while (!start.isEnabled()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RunFromWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RunEngineAlone(benchmark::State& state) {
  const SmallFiles files;
  const RunSettings settings{"\xD6\xD0", "\xCE\xC4", ExportFormat::ExportKeep};
  for (auto _ : state) {
    state.PauseTiming();
    files.Reset();
    state.ResumeTiming();
    ConvertAll(Gbk(), files.Paths(), settings, [](std::size_t) {});
  }
}
BENCHMARK(BM_RunEngineAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RunCli(benchmark::State& state) {
  const SmallFiles files;
  std::vector<std::string> args = {QUENNOW_CLI_PROGRAM, "-f", "中", "-r", "文", "--"};
  args.insert(args.end(), files.Paths().begin(), files.Paths().end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    state.PauseTiming();
    files.Reset();
    state.ResumeTiming();
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("quennow-cli failed");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(BM_RunCli)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace quennow

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
