// Runs on several threads keep the rules of a run on one: files are put in
// place and reported in list order, the first failure leaves every later
// file untouched with nothing staged left behind, and a file named twice is
// staged the second time from what the first put in place.

#include "ParallelRun.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CodePages.h"
#include "Failure.h"
#include "FailureText.h"
#include "OneFile.h"
#include "TempDir.h"

namespace quennow {
namespace {

using testing::Gbk;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The real system, except that opening one path for reading waits until
// `release` new files have been created (up to a few seconds): the rows
// behind it are then staged before its row is put in place or refused.
class GatedSystemCalls : public SystemCalls {
 public:
  std::string gated;
  std::size_t release = 0;
  std::atomic<std::size_t> creates{0};

  // A run opens a file by its name in its folder: `gated` is matched by
  // its last name.
  int Openat(int dir, const char* name, int flags, mode_t mode) override {
    if ((flags & O_CREAT) == 0 && gated.ends_with(std::string("/") + name)) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (creates.load() < release && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    const int fd = SystemCalls::Openat(dir, name, flags, mode);
    if (fd >= 0 && (flags & O_CREAT) != 0) ++creates;
    return fd;
  }
  // New files are made without a name where the file system can.
  int OpenUnnamed(int dir, mode_t mode) override {
    const int fd = SystemCalls::OpenUnnamed(dir, mode);
    if (fd >= 0) ++creates;
    return fd;
  }
};


std::vector<std::string> MakeFiles(const TempDir& dir, std::size_t count) {
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < count; ++i) {
    paths.push_back((dir.Path() / ("f" + std::to_string(i) + ".txt")).string());
    WriteFile(paths.back(), "a" + std::to_string(i));
  }
  return paths;
}

using testing::kAToB;

TEST(RunFilesInOrder, PutsFilesInPlaceAndReportsThemInListOrder) {
  for (const unsigned jobs : {1u, 2u, 4u, 9u}) {
    SCOPED_TRACE(jobs);
    TempDir dir;
    const std::vector<std::string> paths = MakeFiles(dir, 50);
    std::vector<std::size_t> reported;
    RunFilesInOrder(Gbk(), paths, kAToB, RunMode::Convert, jobs, [&](std::size_t row, const RowResult& result) {
      EXPECT_FALSE(result.failure);
      EXPECT_EQ(result.outcome.occurrences, 1u);
      // Every file of a row reported is in place, and no later one is yet.
      EXPECT_EQ(ReadFile(paths[row]), "b" + std::to_string(row));
      if (row + 1 < paths.size()) {
        EXPECT_EQ(ReadFile(paths[row + 1]), "a" + std::to_string(row + 1));
      }
      reported.push_back(row);
      return true;
    });
    ASSERT_EQ(reported.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
      EXPECT_EQ(reported[i], i);
      EXPECT_EQ(ReadFile(paths[i] + ".bak"), "a" + std::to_string(i));
    }
    EXPECT_EQ(testing::NamesInFolder(dir).size(), 2 * paths.size());
  }
}

// A file that fails in the middle of many, while the rows behind it are
// already staged: at its staging (a folder where a file should be) or when
// it is put in place (a backup name too long for the file system).
struct FailureCase {
  const char* name;
  bool atCommit;
  bool keepGoing;
};

class MiddleFailure : public ::testing::TestWithParam<FailureCase> {};

INSTANTIATE_TEST_SUITE_P(RunFilesInOrder, MiddleFailure,
                         ::testing::Values(FailureCase{"StagingStops", false, false},
                                           FailureCase{"StagingKeepsGoing", false, true},
#ifndef _WIN32
                                           FailureCase{"CommitStops", true, false},
                                           FailureCase{"CommitKeepsGoing", true, true},
#endif
                                           FailureCase{"StagingThroughConvertAll", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(MiddleFailure, LeavesEveryLaterFileUntouchedAndNothingStaged) {
  const FailureCase& c = GetParam();
  constexpr std::size_t kFiles = 40;
  constexpr std::size_t kFailing = 10;
  constexpr unsigned kJobs = 4;
  TempDir dir;
  std::vector<std::string> paths = MakeFiles(dir, kFiles);
  std::filesystem::remove(paths[kFailing]);
  if (c.atCommit) {
    // Stages as any file does (under a short name of its own); its backup
    // name is one byte longer than a name may be.
    paths[kFailing] = (dir.Path() / std::string(252, 'n')).string();
    WriteFile(paths[kFailing], "a");
  } else {
    std::filesystem::create_directory(paths[kFailing]);
  }
  GatedSystemCalls sys;
  sys.gated = paths[kFailing];
  sys.release = kFailing + 3;  // the rows in front, and three behind it

  std::vector<std::size_t> reported;
  std::size_t failedRow = kFiles;
  const bool viaConvertAll = std::string(c.name) == "StagingThroughConvertAll";
  if (viaConvertAll) {
    EXPECT_THROW(ConvertAll(Gbk(), paths, kAToB, [&](std::size_t row) { reported.push_back(row); }, sys, kJobs),
                 Failure);
    failedRow = reported.size();
  } else {
    RunFilesInOrder(
        Gbk(), paths, kAToB, RunMode::Convert, kJobs,
        [&](std::size_t row, const RowResult& result) {
          reported.push_back(row);
          if (result.failure) failedRow = row;
          return !result.failure || c.keepGoing;
        },
        sys);
  }
  EXPECT_EQ(failedRow, kFailing);
  EXPECT_GE(sys.creates.load(), kFailing + 3) << "the rows behind the failure were never staged";
  // ConvertAll reports only the rows done; RunFilesInOrder the failed row too.
  ASSERT_EQ(reported.size(), c.keepGoing ? kFiles : viaConvertAll ? kFailing : kFailing + 1);

  std::set<std::string> expected;
  for (std::size_t i = 0; i < kFiles; ++i) {
    const std::string name = std::filesystem::path(paths[i]).filename().string();
    expected.insert(name);
    if (i == kFailing) {
      if (c.atCommit) {
        EXPECT_EQ(ReadFile(paths[i]), "a");
      }
      continue;
    }
    const bool done = i < kFailing || c.keepGoing;
    EXPECT_EQ(ReadFile(paths[i]), (done ? "b" : "a") + std::to_string(i)) << "row " << i;
    if (done) expected.insert(name + ".bak");
  }
  // Nothing staged for a later row is left, under any name.
  EXPECT_EQ(testing::NamesInFolder(dir), expected);
}

TEST(RunFilesInOrder, StagesAFileNamedTwiceFromWhatTheFirstPutInPlace) {
  TempDir dir;
  const std::string x = (dir.Path() / "x.txt").string();
  const std::string sameX = (dir.Path() / "." / "x.txt").string();
  // The same file again through a folder and "..", which no text rule folds
  // away (the folder could be a link).
  std::filesystem::create_directory(dir.Path() / "sub");
  const std::string viaSub = (dir.Path() / "sub" / ".." / "x.txt").string();
  const std::vector<std::string> others = MakeFiles(dir, 6);
  WriteFile(x, "a");
  const std::vector<std::string> paths = {x, sameX, others[0], viaSub, x, others[1], others[2], x, others[3]};
  const RunSettings aToAb{"a", "ab", ExportFormat::ExportKeep};
  RunFilesInOrder(Gbk(), paths, aToAb, RunMode::Convert, 4, [](std::size_t, const RowResult& result) {
    EXPECT_FALSE(result.failure);
    return true;
  });
  // Five runs over x, one after the other, each on the last one's result.
  EXPECT_EQ(ReadFile(x), "abbbbb");
  EXPECT_EQ(ReadFile(x + ".bak"), "a");
  EXPECT_EQ(ReadFile(others[3]), "ab3");
}

// A file big enough to be converted in pieces on several threads gives the
// bytes of a conversion on one, and a refusal names the same first bad place.
TEST(RunFilesInOrder, OneBigFileOnSeveralThreadsAsOnOne) {
  std::string gbk;
  while (gbk.size() < (std::size_t{6} << 20)) gbk += testing::Hex("D6 D0 CE C4 61") + (gbk.size() % 7 == 0 ? "\n" : "");
  std::string damaged = gbk;
  damaged[(std::size_t{9} << 19) + 1] = '\x80';  // 4.5 MiB in: no character of GBK
  damaged[(std::size_t{11} << 19) + 1] = '\x80';
  const RunSettings toUtf8{"", "", ExportFormat::ExportUtf8};
  for (const std::string* text : {&gbk, &damaged}) {
    std::vector<std::string> results;
    for (const unsigned jobs : {1u, 3u}) {
      TempDir dir;
      const std::string path = (dir.Path() / "big.txt").string();
      WriteFile(path, *text);
      std::string result;
      RunFilesInOrder(Gbk(), std::vector<std::string>{path}, toUtf8, RunMode::Convert, jobs,
                      [&](std::size_t, const RowResult& r) {
                        result = r.failure ? UserMessageOf(r.failure) : "OK";
                        return true;
                      });
      const std::string message = result;
      results.push_back(result == "OK" ? *ReadFile(path) : message.substr(message.find(". ")));
      EXPECT_EQ(testing::NamesInFolder(dir).size(), result == "OK" ? 2u : 1u);
    }
    EXPECT_EQ(results[0].size(), results[1].size());
    EXPECT_TRUE(results[0] == results[1]) << results[0].substr(0, 200) << "\n" << results[1].substr(0, 200);
  }
}

// A window shows the progress of the file being put in place: each report
// names the row of the file it is about, whichever thread staged it.
TEST(RunFilesInOrder, ProgressNamesTheRowOfItsFile) {
  TempDir dir;
  std::vector<std::string> paths = MakeFiles(dir, 6);
  WriteFile(paths[3], std::string(std::size_t{3} << 20, 'a'));  // several pieces
  const RunSettings toUtf8{"", "", ExportFormat::ExportUtf8};
  for (const unsigned jobs : {1u, 3u}) {
    SCOPED_TRACE(jobs);
    std::mutex mutex;
    // Per row: the bytes done at its last report, and its size as reported.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reported(paths.size());
    RunFilesInOrder(
        Gbk(), paths, toUtf8, RunMode::Preview, jobs, [](std::size_t, const RowResult& r) { return !r.failure; },
        SystemCalls::Real(), [&](std::size_t row, std::uint64_t done, std::uint64_t all) {
          const std::lock_guard lock(mutex);
          ASSERT_LT(row, paths.size());
          EXPECT_GE(done, reported[row].first) << row;
          reported[row] = {done, all};
        });
    for (std::size_t row = 0; row < paths.size(); ++row) {
      const auto size = static_cast<std::uint64_t>(std::filesystem::file_size(paths[row]));
      EXPECT_EQ(reported[row], std::make_pair(size, size)) << row;
    }
  }
}

}  // namespace
}  // namespace quennow
