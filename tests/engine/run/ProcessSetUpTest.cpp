#include "ProcessSetUp.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

#include "CodePages.h"
#include "ConvertAll.h"
#include "FailureText.h"
#include "TempDir.h"

namespace quennow {
namespace {

using testing::Gbk;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// What a child process saw: how it ended, and the lines it sent back.
struct ChildOutcome {
  int status = 0;
  std::string report;
};

// Runs `body` in a child process, so that the locale, the signal disposition
// and the lowered file-size limit stay there. The child's report comes back
// through a pipe.
template <typename Body>
ChildOutcome InChild(Body body) {
  int channel[2];
  if (::pipe(channel) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(channel[0]);
    ::close(channel[1]);
    throw std::runtime_error("fork failed");
  }
  if (child == 0) {
    ::close(channel[0]);
    const std::string report = body();
    const char* at = report.data();
    std::size_t left = report.size();
    while (left > 0) {
      const ssize_t n = ::write(channel[1], at, left);
      if (n <= 0) ::_exit(3);
      at += n;
      left -= static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  ChildOutcome outcome;
  char buffer[256];
  ssize_t n = 0;
  while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0) {
    outcome.report.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(channel[0]);
  ::waitpid(child, &outcome.status, 0);
  return outcome;
}

struct SetUpCase {
  const char* name;
  bool setUp;
  bool killedBySignal;  // SIGXFSZ ended the process in the middle of the write
  std::string report;   // locale, then the write's failure, one line each
};

class ProcessSetUpCases : public ::testing::TestWithParam<SetUpCase> {};

// A run whose write passes the file-size limit: after SetUpProcess the run
// fails with its message and the original stays at its path; without it,
// the process dies of the signal in the middle of the write (which is what
// the function is there to stop).
TEST_P(ProcessSetUpCases, FileSizeLimitFailsTheWriteInsteadOfKilling) {
  TempDir dir;
  const std::string path = dir / "f";
  WriteFile(path, std::string(5000, 'a'));
  const ChildOutcome outcome = InChild([&] {
    // Whatever the test runner inherited: the system's defaults first.
    ::signal(SIGXFSZ, SIG_DFL);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    if (GetParam().setUp) SetUpProcess();
    std::string report = std::string(std::setlocale(LC_ALL, nullptr)) + "\n";
    rlimit limit{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      // A run as the programs make it: the new content goes to a new file.
      const std::string paths[] = {path};
      ConvertAll(Gbk(), paths, RunSettings{"a", "b", ExportFormat::ExportKeep}, [](std::size_t) {});
      report += "written\n";
    } catch (...) {
      report += UserMessageOf(std::current_exception()) + "\n";
    }
    return report;
  });
  if (GetParam().killedBySignal) {
    ASSERT_TRUE(WIFSIGNALED(outcome.status)) << "status " << outcome.status << ", report " << outcome.report;
    EXPECT_EQ(WTERMSIG(outcome.status), SIGXFSZ);
  } else {
    ASSERT_TRUE(WIFEXITED(outcome.status)) << "status " << outcome.status;
    EXPECT_EQ(WEXITSTATUS(outcome.status), 0);
    std::string expected = GetParam().report;
    if (const std::size_t at = expected.find("%s"); at != std::string::npos) expected.replace(at, 2, path);
    EXPECT_EQ(outcome.report, expected);
  }
  EXPECT_EQ(*ReadFile(path), std::string(5000, 'a'));
}

INSTANTIATE_TEST_SUITE_P(ProcessSetUp, ProcessSetUpCases,
                         ::testing::Values(SetUpCase{"SetUp", true, false, "C.UTF-8\nStream write error \"%s\". File too large\n"},
                                           SetUpCase{"NotSetUp", false, true, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quennow
