#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "CliRun.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");  // error reasons in the user's language
  // Past a file-size limit, a write must fail ("Stream write error") rather
  // than kill the process halfway through a file.
  std::signal(SIGXFSZ, SIG_IGN);
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const char* term = std::getenv("TERM");
  const bool dumb = term != nullptr && std::string(term) == "dumb";
  return quennow::RunCli(args, std::cout, std::cerr, {isatty(STDERR_FILENO) != 0, dumb});
}
