// quennow-seam-profile: runs quennow-cli's command line (the same arguments,
// the same run) through a seam that counts and times every system call, then
// says where the time went: per call, in all and per file.
//
//   quennow-seam-profile -j 1 -f 旧公司 -r 新公司 -R folder
//
// The run's own report goes to standard output as quennow-cli writes it; the
// profile goes to standard error. A file is a line of the report with a
// status and a tab ("OK\tname"); the per-file figures divide by their number.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "ProcessSetUp.h"
#include "TimedSystemCalls.h"

#ifdef _WIN32
#include "Wtf8.h"
#endif

namespace quennow::bench {
namespace {

std::size_t FilesReported(const std::string& report) {
  std::size_t files = 0;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    if (line.find('\t') != std::string::npos) ++files;
  }
  return files;
}

double Milliseconds(std::chrono::nanoseconds time) { return static_cast<double>(time.count()) / 1e6; }

void PrintProfile(const TimedSystemCalls& timed, std::size_t files, std::chrono::nanoseconds wall) {
  const auto tallies = timed.Tallies();
  std::vector<std::size_t> order;
  std::chrono::nanoseconds inCalls{0};
  for (std::size_t i = 0; i < tallies.size(); ++i) {
    if (tallies[i].calls == 0) continue;
    order.push_back(i);
    inCalls += tallies[i].time;
  }
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return tallies[a].time > tallies[b].time; });
  const double perFile = files == 0 ? 0.0 : 1.0 / static_cast<double>(files);
  std::fprintf(stderr, "%zu files in %.1f ms, %.3f ms a file; in seam calls %.1f ms (summed over threads), %.3f ms a file\n",
               files, Milliseconds(wall), Milliseconds(wall) * perFile, Milliseconds(inCalls),
               Milliseconds(inCalls) * perFile);
  std::fprintf(stderr, "%-24s %8s %7s %10s %11s %10s %6s\n", "call", "calls", "a file", "total ms", "ms a file",
               "us a call", "failed");
  for (const std::size_t i : order) {
    const TimedSystemCalls::Tally& tally = tallies[i];
    const double total = Milliseconds(tally.time);
    std::fprintf(stderr, "%-24s %8llu %7.2f %10.1f %11.4f %10.1f %6llu\n", TimedSystemCalls::kNames[i],
                 static_cast<unsigned long long>(tally.calls), static_cast<double>(tally.calls) * perFile, total,
                 total * perFile, total * 1000.0 / static_cast<double>(tally.calls),
                 static_cast<unsigned long long>(tally.failed));
  }
}

int Profile(const std::vector<std::string>& args) {
  SetUpProcess();
  TimedSystemCalls timed;
  std::ostringstream report;
  const auto start = std::chrono::steady_clock::now();
  const int code = RunCli(args, report, std::cerr, {false, false, false, &std::cin}, timed);
  const auto wall = std::chrono::steady_clock::now() - start;
  std::fwrite(report.str().data(), 1, report.str().size(), stdout);
  std::fflush(stdout);
  PrintProfile(timed, FilesReported(report.str()), std::chrono::duration_cast<std::chrono::nanoseconds>(wall));
  return code;
}

}  // namespace
}  // namespace quennow::bench

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    args.push_back(quennow::Wtf8FromUtf16(reinterpret_cast<const char16_t*>(argv[i])));
  }
  return quennow::bench::Profile(args);
}
#else
int main(int argc, char** argv) { return quennow::bench::Profile(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
