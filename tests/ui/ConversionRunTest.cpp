// The start button's run on its own thread: rows turning OK as their files
// end, a long file's progress, the stop between files, the boxes at the end,
// first with a stand-in engine whose files end when the test says so, then
// with the real engine on real files.

#include "ConversionRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <condition_variable>
#include <algorithm>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <utility>

#include "AppTexts.h"
#include "CodePages.h"
#include "Failure.h"
#include "FakeList.h"
#include "OneFile.h"
#include "ScriptedDialogs.h"
#ifndef _WIN32
#include "SignalledChild.h"  // fork and signals
#endif
#include "TempDir.h"

namespace quennow::testing {
namespace {

using Strings = std::vector<std::string>;
using namespace std::chrono_literals;

// Long enough for any of these waits on a loaded machine; reached only when
// the code under test is broken, so that a test fails instead of hanging.
constexpr auto kPatience = 20s;

// An engine stand-in that converts nothing: it notes each file it is handed,
// reports the progress the test set for it, and waits while the test holds
// it, so that the test decides when each file ends.
class SlowEngine {
 public:
  FileConversion Conversion() {
    return [this](const std::string& path, const FileProgress& progress) { Convert(path, progress); };
  }

  void Hold(const std::string& path) {
    const std::lock_guard lock(mutex_);
    held_.push_back(path);
  }
  void Release(const std::string& path) {
    const std::lock_guard lock(mutex_);
    std::erase(held_, path);
    changed_.notify_all();
  }
  void FailOn(std::string path) { failing_ = std::move(path); }
  void ReportOn(const std::string& path, std::uint64_t done, std::uint64_t total) {
    progress_.emplace_back(path, std::make_pair(done, total));
  }

  // Waits until the run is inside the file.
  bool WaitUntilStarted(const std::string& path) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return std::ranges::count(started_, path) > 0; });
  }

  // Waits until the file has been converted.
  bool WaitUntilFinished(const std::string& path) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return std::ranges::count(finished_, path) > 0; });
  }

  Strings Started() const {
    const std::lock_guard lock(mutex_);
    return started_;
  }
  Strings Finished() const {
    const std::lock_guard lock(mutex_);
    return finished_;
  }

 private:
  void Convert(const std::string& path, const FileProgress& progress) {
    std::unique_lock lock(mutex_);
    started_.push_back(path);
    changed_.notify_all();
    for (const auto& [file, step] : progress_) {
      if (file == path) progress(step.first, step.second);
    }
    changed_.wait(lock, [&] { return std::ranges::count(held_, path) == 0; });
    if (path == failing_) throw Failure("Cannot open file \"" + path + "\". gone");
    finished_.push_back(path);
    changed_.notify_all();
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Strings held_;
  Strings started_;
  Strings finished_;
  std::string failing_;
  std::vector<std::pair<std::string, std::pair<std::uint64_t, std::uint64_t>>> progress_;
};

// The window's side: deliveries wait here until the test hands them on, as a
// window's event loop would.
class FakeRunView final : public RunView {
 public:
  void PostDeliver() override {
    const std::lock_guard lock(mutex_);
    posted_ = true;
    posted.notify_all();
  }
  void RunStateChanged(bool running) override { states.push_back(running); }
  void RunProgress(std::uint64_t completed, std::uint64_t total) override { progress = {completed, total}; }

  // Hands on the next delivery; false when none comes in time.
  bool DeliverNext(ConversionRun& run, std::chrono::milliseconds patience = kPatience) {
    {
      std::unique_lock lock(mutex_);
      if (!posted.wait_for(lock, patience, [&] { return posted_; })) return false;
      posted_ = false;
    }
    run.Deliver();
    return true;
  }

  // Hands on deliveries until `done` holds.
  template <class Condition>
  bool DeliverUntil(ConversionRun& run, Condition done) {
    while (!done()) {
      if (!DeliverNext(run)) return false;
    }
    return true;
  }

  std::vector<bool> states;
  std::pair<std::uint64_t, std::uint64_t> progress;
  std::condition_variable posted;

 private:
  std::mutex mutex_;
  bool posted_ = false;
};

// A list, its boxes, its view and a run over them.
struct RunHarness {
  explicit RunHarness(const Strings& paths) {
    for (const std::string& path : paths) list.AddFileRow(path);
  }
  bool RunToEnd() {
    return view.DeliverUntil(run, [&] { return !run.Running(); });
  }

  FakeList list;
  ScriptedDialogs dialogs;
  FakeRunView view;
  ConversionRun run{list, dialogs, view};
};

TEST(ConversionRunTest, ConvertsEveryRowInListOrderAndSaysSoAtTheEnd) {
  SlowEngine engine;
  RunHarness harness({"c.txt", "a.txt", "b.txt", "d.txt"});

  harness.run.StartWith(engine.Conversion());
  ASSERT_TRUE(harness.RunToEnd());

  EXPECT_EQ(engine.Finished(), (Strings{"c.txt", "a.txt", "b.txt", "d.txt"}));
  EXPECT_EQ(harness.list.Statuses(), Strings(4, "OK"));
  EXPECT_EQ(harness.dialogs.calls, std::vector<DialogCall>{Notice(kRunFinishedNotice)});
  EXPECT_EQ(harness.view.states, (std::vector<bool>{true, false}));
  EXPECT_EQ(harness.view.progress, std::make_pair(std::uint64_t{400}, std::uint64_t{400}));
}

TEST(ConversionRunTest, AnEmptyListGetsTheImportNoticeAndNoRun) {
  RunHarness harness({});
  // Even a text the code page cannot hold is not looked at.
  harness.run.Start(Gbk(), {u"\u0E01", u"x", 2});
  EXPECT_FALSE(harness.run.Running());
  EXPECT_EQ(harness.dialogs.calls, std::vector<DialogCall>{Notice(kEmptyListNotice)});
  EXPECT_TRUE(harness.view.states.empty());
}

TEST(ConversionRunTest, RowsTurnOkAsTheirFilesEndAndALongFileShowsItsProgress) {
  SlowEngine engine;
  RunHarness harness({"a.txt", "b.txt", "c.txt"});
  for (const char* path : {"a.txt", "b.txt", "c.txt"}) engine.Hold(path);
  engine.ReportOn("b.txt", 37, 100);

  harness.run.StartWith(engine.Conversion());
  ASSERT_TRUE(engine.WaitUntilStarted("a.txt"));
  EXPECT_TRUE(harness.run.Running());
  EXPECT_EQ(harness.view.states, std::vector<bool>{true});
  engine.Release("a.txt");
  ASSERT_TRUE(harness.view.DeliverUntil(harness.run, [&] { return harness.list.Statuses()[1] == "37%"; }));

  // The first row is done and the second, the current one, in view; the
  // run goes on with no box.
  EXPECT_EQ(harness.list.Statuses(), (Strings{"OK", "37%", "待命"}));
  EXPECT_EQ(harness.list.rowsShown.back(), 1u);
  EXPECT_EQ(harness.view.progress, std::make_pair(std::uint64_t{137}, std::uint64_t{300}));
  EXPECT_TRUE(harness.dialogs.calls.empty());

  engine.Release("b.txt");
  engine.Release("c.txt");
  ASSERT_TRUE(harness.RunToEnd());
  EXPECT_EQ(harness.list.Statuses(), Strings(3, "OK"));
  EXPECT_EQ(harness.dialogs.calls, std::vector<DialogCall>{Notice(kRunFinishedNotice)});
}

// A stop asked for in the middle of a file lets that file end, converts no
// later one, and says how many were done.
TEST(ConversionRunTest, AStopEndsAfterTheCurrentFileAndLeavesLaterRowsWaiting) {
  SlowEngine engine;
  RunHarness harness({"a.txt", "b.txt", "c.txt", "d.txt"});
  engine.Hold("b.txt");
  engine.ReportOn("b.txt", 1, 2);
  harness.run.StartWith(engine.Conversion());
  ASSERT_TRUE(engine.WaitUntilStarted("b.txt"));

  harness.dialogs.answers.push_back(true);
  EXPECT_TRUE(harness.run.AskToStop());
  // Still running: the current file has not reached its end.
  EXPECT_TRUE(harness.run.Running());
  engine.Release("b.txt");
  ASSERT_TRUE(harness.RunToEnd());

  EXPECT_EQ(engine.Finished(), (Strings{"a.txt", "b.txt"}));
  EXPECT_EQ(engine.Started(), (Strings{"a.txt", "b.txt"}));
  EXPECT_EQ(harness.list.Statuses(), (Strings{"OK", "OK", "待命", "待命"}));
  EXPECT_EQ(harness.dialogs.calls, (std::vector<DialogCall>{Question(kStopQuestion, kClearQuestionCaption),
                                                            Notice(StoppedNotice(2))}));
  EXPECT_EQ(harness.view.states, (std::vector<bool>{true, false}));
}

TEST(ConversionRunTest, AStopAnsweredNoLetsTheRunGoOnToItsEnd) {
  SlowEngine engine;
  RunHarness harness({"a.txt", "b.txt", "c.txt"});
  engine.Hold("a.txt");
  harness.run.StartWith(engine.Conversion());
  ASSERT_TRUE(engine.WaitUntilStarted("a.txt"));

  harness.dialogs.answers.push_back(false);
  EXPECT_FALSE(harness.run.AskToStop());
  engine.Release("a.txt");
  ASSERT_TRUE(harness.RunToEnd());

  EXPECT_EQ(engine.Finished(), (Strings{"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(harness.dialogs.calls, (std::vector<DialogCall>{Question(kStopQuestion, kClearQuestionCaption),
                                                            Notice(kRunFinishedNotice)}));
}

TEST(ConversionRunTest, WithoutARunNothingIsAsked) {
  RunHarness harness({"a.txt"});
  EXPECT_FALSE(harness.run.AskToStop());
  EXPECT_TRUE(harness.dialogs.calls.empty());
}

// Boxes answered while the run ends: a window's nested event loop delivers
// during the question, and the end's notice must wait until it is answered.
class AnsweringWhileTheRunEnds final : public UserDialogs {
 public:
  AnsweringWhileTheRunEnds(SlowEngine& engine, FakeList& list, FakeRunView& view)
      : engine_(engine), list_(list), view_(view) {}
  ConversionRun* run = nullptr;
  std::vector<DialogCall> calls;

  void Notice(std::string_view text) override { calls.push_back(testing::Notice(text)); }
  void Error(std::string_view text) override { calls.push_back(testing::Error(text)); }
  bool Question(std::string_view text, std::string_view caption) override {
    calls.push_back(testing::Question(text, caption));
    engine_.Release("b.txt");
    EXPECT_TRUE(view_.DeliverUntil(*run, [&] { return list_.Statuses() == Strings(2, "OK"); }));
    // The run's report of its end follows its last file at once.
    while (view_.DeliverNext(*run, 300ms)) {
    }
    EXPECT_EQ(calls.size(), 1u) << "a box opened over the question";
    return true;
  }
  std::optional<std::vector<std::string>> ChooseFiles(const FileChoice&) override { return std::nullopt; }

 private:
  SlowEngine& engine_;
  FakeList& list_;
  FakeRunView& view_;
};

TEST(ConversionRunTest, ARunThatEndsDuringTheQuestionShowsItsNoticeAfterTheAnswer) {
  SlowEngine engine;
  FakeList list;
  FakeRunView view;
  AnsweringWhileTheRunEnds dialogs(engine, list, view);
  ConversionRun run(list, dialogs, view);
  dialogs.run = &run;
  for (const char* path : {"a.txt", "b.txt"}) list.AddFileRow(path);
  engine.Hold("b.txt");
  run.StartWith(engine.Conversion());
  ASSERT_TRUE(engine.WaitUntilStarted("b.txt"));

  EXPECT_TRUE(run.AskToStop());
  ASSERT_TRUE(view.DeliverUntil(run, [&] { return !run.Running(); }));

  // Every file was done before the stop could take effect.
  EXPECT_EQ(list.Statuses(), Strings(2, "OK"));
  EXPECT_EQ(dialogs.calls, (std::vector<DialogCall>{Question(kStopQuestion, kClearQuestionCaption),
                                                    Notice(kRunFinishedNotice)}));
}

// Boxes whose question runs a step of the test before it is answered.
class HookedDialogs final : public UserDialogs {
 public:
  std::function<bool()> onQuestion;
  std::vector<DialogCall> calls;

  void Notice(std::string_view text) override { calls.push_back(testing::Notice(text)); }
  void Error(std::string_view text) override { calls.push_back(testing::Error(text)); }
  bool Question(std::string_view text, std::string_view caption) override {
    calls.push_back(testing::Question(text, caption));
    return onQuestion();
  }
  std::optional<std::vector<std::string>> ChooseFiles(const FileChoice&) override { return std::nullopt; }
};

// The run stands still between files while the user decides: a stop leaves
// the rows as they were when Esc was pressed, the current file aside.
TEST(ConversionRunTest, NoFurtherFileIsBegunWhileTheQuestionIsUp) {
  SlowEngine engine;
  FakeList list;
  FakeRunView view;
  HookedDialogs dialogs;
  ConversionRun run(list, dialogs, view);
  for (const char* path : {"a.txt", "b.txt", "c.txt"}) list.AddFileRow(path);
  engine.Hold("a.txt");
  run.StartWith(engine.Conversion());
  ASSERT_TRUE(engine.WaitUntilStarted("a.txt"));
  dialogs.onQuestion = [&] {
    engine.Release("a.txt");
    EXPECT_TRUE(engine.WaitUntilFinished("a.txt"));
    // Time enough for a run that did not wait to begin the next file.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(engine.Started(), Strings{"a.txt"});
    return true;
  };

  EXPECT_TRUE(run.AskToStop());
  ASSERT_TRUE(view.DeliverUntil(run, [&] { return !run.Running(); }));

  EXPECT_EQ(engine.Started(), Strings{"a.txt"});
  EXPECT_EQ(list.Statuses(), (Strings{"OK", "待命", "待命"}));
  EXPECT_EQ(dialogs.calls, (std::vector<DialogCall>{Question(kStopQuestion, kClearQuestionCaption),
                                                    Notice(StoppedNotice(1))}));
}

// A failed file's row says 失败 and keeps why; the user decides whether the
// run goes on, and the closing notice counts both kinds of files.
struct FailureCase {
  const char* name;
  Strings rows;
  std::optional<bool> answer;  // to the question after the failure; none asked when absent
  Strings started;
  Strings statuses;
  std::string notice;
};

class FailedRowTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailedRowTest, ShowsWhyAndAsksWhetherToGoOn) {
  const FailureCase& c = GetParam();
  SlowEngine engine;
  RunHarness harness(c.rows);
  engine.FailOn("gone.txt");
  if (c.answer) harness.dialogs.answers.push_back(*c.answer);

  harness.run.StartWith(engine.Conversion());
  ASSERT_TRUE(harness.RunToEnd());

  EXPECT_EQ(engine.Started(), c.started);
  EXPECT_EQ(harness.list.Statuses(), c.statuses);
  const std::string reason = "打不开文件：Cannot open file \"gone.txt\". gone";
  const std::size_t failed = static_cast<std::size_t>(std::find(c.rows.begin(), c.rows.end(), "gone.txt") - c.rows.begin());
  EXPECT_EQ(harness.list.rows.Reason(failed), reason);
  std::vector<DialogCall> calls;
  if (c.answer) calls.push_back(Question(GoOnQuestion(reason), kClearQuestionCaption));
  calls.push_back(Notice(c.notice));
  EXPECT_EQ(harness.dialogs.calls, calls);
  EXPECT_EQ(harness.view.states, (std::vector<bool>{true, false}));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FailedRowTest,
    ::testing::Values(FailureCase{"No", {"a.txt", "gone.txt", "c.txt"}, false, {"a.txt", "gone.txt"},
                                  {"OK", "失败", "待命"}, StoppedNotice(1, 1)},
                      FailureCase{"Yes", {"a.txt", "gone.txt", "c.txt"}, true, {"a.txt", "gone.txt", "c.txt"},
                                  {"OK", "失败", "OK"}, FailedFilesNotice(2, 1)},
                      FailureCase{"LastRowAsksNothing", {"a.txt", "gone.txt"}, std::nullopt, {"a.txt", "gone.txt"},
                                  {"OK", "失败"}, FailedFilesNotice(1, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

// A window closed during a run waits for the current file's end: no file is
// left half-written, and no later file is begun.
TEST(ConversionRunTest, DestroyingARunWaitsForTheCurrentFileAndBeginsNoOther) {
  SlowEngine engine;
  FakeList list;
  ScriptedDialogs dialogs;
  FakeRunView view;
  for (const char* path : {"a.txt", "b.txt"}) list.AddFileRow(path);
  engine.Hold("a.txt");
  std::thread releaser;
  {
    ConversionRun run(list, dialogs, view);
    run.StartWith(engine.Conversion());
    ASSERT_TRUE(engine.WaitUntilStarted("a.txt"));
    releaser = std::thread([&] {
      std::this_thread::sleep_for(50ms);
      engine.Release("a.txt");
    });
  }
  releaser.join();
  EXPECT_EQ(engine.Finished(), Strings{"a.txt"});
  EXPECT_EQ(engine.Started(), Strings{"a.txt"});
}

TEST(ConversionRunTest, ASecondStartDuringARunIsIgnored) {
  SlowEngine engine;
  RunHarness harness({"a.txt"});
  engine.Hold("a.txt");
  harness.run.StartWith(engine.Conversion());
  harness.run.StartWith(engine.Conversion());
  engine.Release("a.txt");
  ASSERT_TRUE(harness.RunToEnd());
  EXPECT_EQ(engine.Started(), Strings{"a.txt"});
  EXPECT_EQ(harness.dialogs.calls, std::vector<DialogCall>{Notice(kRunFinishedNotice)});
}

// The real engine behind the run: the typed texts, the chosen format, the
// files on disk.
struct RealRunCase {
  const char* name;
  int formatIndex;
  std::string content;   // of each of the two files, before
  std::string expected;  // after
};

class RealEngineRunTest : public ::testing::TestWithParam<RealRunCase> {};

TEST_P(RealEngineRunTest, ConvertsEveryRowWithTheTypedTextsAndFormat) {
  TempDir folder;
  Strings paths;
  for (const char* name : {"a.txt", "b.txt"}) {
    WriteFile(folder / name, GetParam().content);
    paths.push_back(folder / name);
  }
  RunHarness harness(paths);
  harness.list.SelectPosition(1);

  harness.run.Start(Gbk(), {u"中", u"文", GetParam().formatIndex});
  ASSERT_TRUE(harness.RunToEnd());

  for (const char* name : {"a.txt", "b.txt"}) {
    EXPECT_EQ(ReadFile(folder / name), GetParam().expected) << name;
    EXPECT_EQ(ReadFile(folder / name + ".bak"), GetParam().content) << name;
  }
  EXPECT_EQ(harness.list.Statuses(), Strings(2, "OK"));
  EXPECT_EQ(harness.list.Selected(), 1);
  EXPECT_EQ(harness.dialogs.calls, std::vector<DialogCall>{Notice(kRunFinishedNotice)});
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RealEngineRunTest,
    ::testing::Values(RealRunCase{"Keep", 0, "\xD6\xD0\xB9\xFA", "\xCE\xC4\xB9\xFA"},            // GBK 中国 -> 文国
                      RealRunCase{"Gbk", 1, "\xE4\xB8\xAD\xE5\x9B\xBD", "\xCE\xC4\xB9\xFA"},     // UTF-8 -> GBK
                      RealRunCase{"Utf8", 2, "\xD6\xD0\xB9\xFA", "\xE6\x96\x87\xE5\x9B\xBD"}),  // GBK -> UTF-8
    [](const auto& info) { return std::string(info.param.name); });

// 开始转换 again over rows done would replace in what the first run wrote:
// asked first; 否 runs nothing, 是 runs every row again.
TEST(RealEngineRunTest, ASecondStartOverRowsDoneAsksFirst) {
  TempDir folder;
  const std::string gbk = "\xB9\xAB\xCB\xBE";  // 公司
  const std::string replaced = "\xD0\xC2\xB9\xAB\xCB\xBE";  // 新公司
  for (const char* name : {"a.txt", "b.txt"}) WriteFile(folder / name, gbk);
  RunHarness harness({folder / "a.txt", folder / "b.txt"});
  harness.run.Start(Gbk(), {u"公司", u"新公司", 0});
  ASSERT_TRUE(harness.RunToEnd());
  WriteFile(folder / "c.txt", gbk);
  harness.list.AddFileRow(folder / "c.txt");
  harness.dialogs.calls.clear();

  harness.dialogs.answers.push_back(false);
  harness.run.Start(Gbk(), {u"公司", u"新公司", 0});
  EXPECT_FALSE(harness.run.Running());
  EXPECT_EQ(harness.dialogs.calls, std::vector<DialogCall>{Question(RerunQuestion(2), kClearQuestionCaption)});
  for (const char* name : {"a.txt", "b.txt"}) EXPECT_EQ(ReadFile(folder / name), replaced) << name;
  EXPECT_EQ(ReadFile(folder / "c.txt"), gbk);

  harness.dialogs.answers.push_back(true);
  harness.run.Start(Gbk(), {u"公司", u"新公司", 0});
  ASSERT_TRUE(harness.RunToEnd());
  EXPECT_EQ(ReadFile(folder / "a.txt"), "\xD0\xC2" + replaced);
  EXPECT_EQ(ReadFile(folder / "c.txt"), replaced);
  EXPECT_EQ(harness.list.Statuses(), Strings(3, "OK"));
}

// Files prepared on several threads are still put in place in list order:
// the first failure ends the run, and every later file stays as it was, with
// nothing prepared for it left beside it.
TEST(RealEngineRunTest, AMissingFileEndsTheRunAndLeavesLaterFilesUntouched) {
  for (const unsigned jobs : {1u, 4u}) {
    SCOPED_TRACE(jobs);
    TempDir folder;
    Strings paths;
    std::set<std::string> names;
    for (int i = 0; i < 30; ++i) {
      const std::string name = i == 10 ? "missing.txt" : "f" + std::to_string(i) + ".txt";
      if (i != 10) {
        WriteFile(folder / name, "a" + std::to_string(i));
        names.insert(name);
        if (i < 10) names.insert(name + ".bak");
      }
      paths.push_back(folder / name);
    }
    RunHarness harness(paths);
    harness.dialogs.answers.push_back(false);  // to whether the run goes on

    harness.run.Start(Gbk(), {u"a", u"b", 0}, SystemCalls::Real(), jobs);
    ASSERT_TRUE(harness.RunToEnd());

    Strings statuses(10, "OK");
    statuses.push_back("失败");
    statuses.resize(30, "待命");
    EXPECT_EQ(harness.list.Statuses(), statuses);
    EXPECT_EQ(ReadFile(folder / "f9.txt"), "b9");
    for (int i = 11; i < 30; ++i) EXPECT_EQ(ReadFile(folder / ("f" + std::to_string(i) + ".txt")), "a" + std::to_string(i));
    EXPECT_EQ(NamesInFolder(folder), names);
    ASSERT_EQ(harness.dialogs.calls.size(), 2u);
    EXPECT_EQ(harness.dialogs.calls[0].kind, DialogKind::Question);
    EXPECT_EQ(harness.dialogs.calls[1], Notice(StoppedNotice(10, 1)));
  }
}

// A stop on several threads: whenever it takes effect, the rows marked OK
// are exactly the files put in place, in list order, and every later file is
// untouched with nothing left beside it.
TEST(RealEngineRunTest, AStopOnSeveralThreadsLeavesEveryLaterFileUntouched) {
  TempDir folder;
  Strings paths;
  for (int i = 0; i < 200; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    WriteFile(folder / name, "a");
    paths.push_back(folder / name);
  }
  FakeList list;
  FakeRunView view;
  HookedDialogs dialogs;
  dialogs.onQuestion = [] { return true; };
  ConversionRun run(list, dialogs, view);
  for (const std::string& path : paths) list.AddFileRow(path);

  run.Start(Gbk(), {u"a", u"b", 0}, SystemCalls::Real(), 4);
  run.AskToStop();
  ASSERT_TRUE(view.DeliverUntil(run, [&] { return !run.Running(); }));

  const Strings statuses = list.Statuses();
  const auto done = static_cast<std::size_t>(std::count(statuses.begin(), statuses.end(), "OK"));
  std::set<std::string> names;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    names.insert(name);
    if (i < done) names.insert(name + ".bak");
    EXPECT_EQ(statuses[i], i < done ? "OK" : "待命") << i;
    EXPECT_EQ(ReadFile(folder / name), i < done ? "b" : "a") << i;
  }
  EXPECT_EQ(NamesInFolder(folder), names);
  ASSERT_FALSE(dialogs.calls.empty());
  EXPECT_EQ(dialogs.calls.back(), Notice(done == paths.size() ? std::string(kRunFinishedNotice) : StoppedNotice(done)));
}

TEST(RealEngineRunTest, ATypedCharacterOutsideTheCodePageIsRefusedBeforeAnyFile) {
  TempDir folder;
  WriteFile(folder / "a.txt", "a");
  RunHarness harness({folder / "a.txt"});

  try {
    harness.run.Start(Gbk(), {u"a", u"\u0E01", 0});
    ADD_FAILURE() << "no failure";
  } catch (const Failure& e) {
    EXPECT_STREQ(e.what(), "替换后字符中含有代码页 936 无法表示的字符 U+0E01");
  }
  EXPECT_FALSE(harness.run.Running());
  EXPECT_FALSE(Exists(folder / "a.txt.bak"));
  EXPECT_EQ(harness.list.Statuses(), Strings{"待命"});
  EXPECT_TRUE(harness.view.states.empty());
}

#ifndef _WIN32
// The window's run on two threads, the process ended by Ctrl-C, SIGTERM or
// SIGHUP at random moments, taken by whichever thread the system picks (the
// window's own thread, which never holds them, among them): no file's path
// is ever left empty, and no original lost.
TEST(RealEngineRunTest, CatchableSignalsLeaveNoPathEmpty) {
  constexpr int kFiles = 40;
  constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
  constexpr int kTrials = 12;
  std::mt19937 random(20261217);
  int killedMidRun = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    TempDir folder;
    Strings paths;
    for (int i = 0; i < kFiles; ++i) {
      paths.push_back(folder / ("f" + std::to_string(i) + ".txt"));
      WriteFile(paths.back(), "a" + std::to_string(i));
    }
    const int signal = kSignals[trial % std::size(kSignals)];
    const int status = RunChildAndSignal(
        [&] {
          SlowPlacingSystemCalls slow;
          RunHarness harness(paths);
          harness.run.Start(Gbk(), {u"a", u"b", 0}, slow, 2);
          return harness.RunToEnd() ? 0 : 1;
        },
        signal, std::chrono::microseconds(20000 + random() % 600000));
    if (WIFSIGNALED(status)) ++killedMidRun;
    for (int i = 0; i < kFiles; ++i) {
      const std::string number = std::to_string(i);
      const std::optional<std::string> now = ReadFile(paths[i]);
      ASSERT_TRUE(now.has_value()) << "trial " << trial << ", signal " << signal << ": " << paths[i] << " is gone";
      if (*now == "b" + number) {
        EXPECT_EQ(ReadFile(paths[i] + ".bak"), "a" + number);
      } else {
        EXPECT_EQ(*now, "a" + number);
        EXPECT_FALSE(Exists(paths[i] + ".bak"));
      }
    }
  }
  EXPECT_GT(killedMidRun, kTrials / 2);
}
#endif

}  // namespace
}  // namespace quennow::testing
