#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "ProcessSetUp.h"

int main(int argc, char** argv) {
  quennow::SetUpProcess();
  // A reader that went away (`| head -1`) is a failed write to report, with
  // the run stopped there, not a signal that kills the program without a word.
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const char* term = std::getenv("TERM");
  const bool dumb = term != nullptr && std::string(term) == "dumb";
  return quennow::RunCli(args, std::cout, std::cerr,
                         {isatty(STDERR_FILENO) != 0, dumb, isatty(STDOUT_FILENO) != 0, &std::cin});
}
