// Runs of the real program killed at random moments, again and again, over
// a batch of small and large files, some of which have backups already.
// After every kill each byte string that was at a file or a backup before
// is still on disk and nothing unfinished looks like a backup. A signal that
// can be caught leaves every file at its path and no hidden file; a SIGKILL
// between a file's two renames may leave its path empty, and a restore then
// puts the original back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CliRun.h"
#include "SignalledChild.h"
#include "TempDir.h"
#include "TemporaryNames.h"

namespace quennow {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

constexpr int kSmallFiles = 40;
constexpr std::size_t kLargeSize = std::size_t{1} << 20;

class Batch {
 public:
  explicit Batch(const TempDir& dir) : folder_(dir / "batch") {
    for (int i = 0; i < kSmallFiles; ++i) {
      const std::string name = "small" + std::to_string(i) + ".txt";
      originals_[name] = "file " + std::to_string(i) + ": " + std::string(static_cast<std::size_t>(10 + 37 * i), 'a') + "\n";
      // Every third one was run on before: its backup must survive too.
      if (i % 3 == 0) originals_[name + ".bak"] = "earlier backup of " + std::to_string(i) + "\n";
    }
    for (int i = 0; i < 2; ++i) {
      const std::string name = "large" + std::to_string(i) + ".txt";
      std::string text(kLargeSize, 'x');
      for (std::size_t at = 0; at < text.size(); at += 4096) text[at] = 'a';
      text += "large " + std::to_string(i) + "\n";
      originals_[name] = std::move(text);
    }
  }

  void Reset() const {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directory(folder_);
    for (const auto& [name, bytes] : originals_) WriteFile(folder_ + "/" + name, bytes);
  }

  // The files whose path is empty now.
  std::vector<std::string> Missing() const {
    std::vector<std::string> missing;
    for (const std::string& file : Files()) {
      if (!std::filesystem::exists(file)) missing.push_back(file);
    }
    return missing;
  }

  std::vector<std::string> Files() const {
    std::vector<std::string> files;
    for (const auto& [name, bytes] : originals_) {
      if (!name.ends_with(".bak")) files.push_back(folder_ + "/" + name);
    }
    return files;
  }

  // The hidden files in the folder now.
  std::set<std::string> HiddenFiles() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      if (IsTemporaryName(entry.path().filename().string())) names.insert(entry.path().filename());
    }
    return names;
  }

  // What is wrong with the folder now; empty when nothing is. Hidden files
  // are a fault unless allowed, or among those there before (`before`).
  std::string Check(bool killed, const std::set<std::string>& before = {}) const {
    const bool hiddenFilesAllowed = killed;
    std::set<std::string> contents;
    std::string problems;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      const std::string name = entry.path().filename();
      struct stat st {};
      ::lstat(entry.path().c_str(), &st);
      if (IsTemporaryName(name)) {
        if (!hiddenFilesAllowed && !before.contains(name)) problems += "hidden file left: " + name + "\n";
        continue;
      }
      if (S_ISREG(st.st_mode) && st.st_size == 0 && (st.st_mode & 07777) == 0) problems += "reservation: " + name + "\n";
      contents.insert(*ReadFile(entry.path()));
    }
    for (const auto& [name, bytes] : originals_) {
      if (!contents.contains(bytes)) problems += "lost: what was at " + name + "\n";
      if (!killed && !name.ends_with(".bak") && !std::filesystem::exists(folder_ + "/" + name)) {
        problems += "missing: " + name + "\n";
      }
    }
    return problems;
  }

 private:
  std::string folder_;
  std::map<std::string, std::string> originals_;
};

pid_t Start(const std::vector<std::string>& files, std::vector<std::string> args = {"-q", "-f", "a", "-r", "b"}) {
  args.insert(args.begin(), QUENNOW_CLI_PATH);
  args.push_back("--");
  args.insert(args.end(), files.begin(), files.end());
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return child;
}

int Wait(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

TEST(RandomKills, NothingIsEverLost) {
#if defined(__SANITIZE_ADDRESS__)
  // Hundreds of runs of the program: minutes under the sanitizers, which
  // the rest of the suite already runs over the same code paths.
  GTEST_SKIP() << "run in the release build";
#endif
  TempDir dir;
  const Batch batch(dir);
  batch.Reset();
  const std::vector<std::string> files = batch.Files();

  // How long a whole run takes here: kills fall anywhere inside it.
  const auto started = std::chrono::steady_clock::now();
  const int status = Wait(Start(files));
  auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_EQ(batch.Check(false), "");

  std::mt19937 random(20261216);
  constexpr int kKills = 250;
  constexpr int kSignals[] = {SIGKILL, SIGKILL, SIGKILL, SIGTERM, SIGINT, SIGHUP};
  int killedMidRun = 0;
  int restored = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    // Every tenth kill starts again from the originals; in between, kills
    // fall on what earlier killed runs left.
    if (kill % 10 == 0) batch.Reset();
    const int signal = kSignals[random() % std::size(kSignals)];
    // What an earlier SIGKILL left stays until a run gets to that folder.
    const std::set<std::string> hidden = batch.HiddenFiles();
    const pid_t child = Start(files);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % (whole.count() + 1)));
    ::kill(child, signal);
    const int ended = Wait(child);
    if (WIFSIGNALED(ended)) {
      ++killedMidRun;
    } else {
      // The run was done before the kill: runs are quicker now than when
      // measured (a machine less busy), so kills fall earlier from now on.
      whole = std::max(whole * 3 / 4, std::chrono::microseconds(1000));
    }
    const std::string problems = batch.Check(signal == SIGKILL, hidden);
    ASSERT_EQ(problems, "") << "kill " << kill << " with signal " << signal;
    // A path a SIGKILL left empty: the restore a user would run.
    for (const std::string& file : batch.Missing()) {
      ASSERT_EQ(Wait(Start({file}, {"-q", "--restore"})), 0) << file;
      ++restored;
    }
    ASSERT_EQ(batch.Check(false, batch.HiddenFiles()), "") << "after the restores of kill " << kill;
  }
  // The next run goes through and removes what SIGKILL left.
  ASSERT_EQ(Wait(Start(files)), 0);
  EXPECT_EQ(batch.Check(false), "");
  // Many kills must have hit a run at work, or the test proves little.
  EXPECT_GT(killedMidRun, kKills / 4);
  std::printf("%d of %d kills hit a run at work; %d paths left empty by SIGKILL were restored\n", killedMidRun,
              kKills, restored);
}

// Ctrl-C, SIGTERM and SIGHUP go to whichever thread of the process does not
// hold them: with files prepared on two threads, a worker. Whichever thread
// takes one, a file between its two renames (the second made slow here)
// reaches its path first, and nothing is lost or left behind.
TEST(RandomKills, CatchableSignalsOnAnyThreadLeaveNoPathEmpty) {
  TempDir dir;
  const Batch batch(dir);
  const std::vector<std::string> files = batch.Files();
  std::vector<std::string> args = {"-q", "-j", "2", "-f", "a", "-r", "b", "--"};
  args.insert(args.end(), files.begin(), files.end());

  std::mt19937 random(20261217);
  constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
  constexpr int kTrials = 18;
  int killedMidRun = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    batch.Reset();
    const int signal = kSignals[trial % std::size(kSignals)];
    // A whole run takes 40 files x 20 ms and more: most signals fall inside.
    const auto delay = std::chrono::microseconds(20000 + random() % 600000);
    const int status = testing::RunChildAndSignal(
        [&] {
          testing::SlowPlacingSystemCalls slow;
          std::ostringstream out;
          std::ostringstream err;
          return RunCli(args, out, err, {}, slow);
        },
        signal, delay);
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), signal);
      ++killedMidRun;
    }
    ASSERT_EQ(batch.Check(false), "") << "trial " << trial << " with signal " << signal;
  }
  EXPECT_GT(killedMidRun, kTrials / 2);
}

}  // namespace
}  // namespace quennow
