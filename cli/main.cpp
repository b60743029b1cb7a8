#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <memory>

#include "CliRun.h"
#include "LocaleText.h"
#include "ProcessSetUp.h"

int main(int argc, char** argv) {
  quennow::SetUpProcess();
  // A reader that went away (`| head -1`) is a failed write to report, with
  // the run stopped there, not a signal that kills the program without a word.
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);
  // Messages go out in the locale's character set where it is not UTF-8
  // (zh_CN.GBK); standard output keeps every name's exact bytes for scripts.
  std::unique_ptr<quennow::CharsetStreamBuf> inLocale;
  std::streambuf* const errBuffer = std::cerr.rdbuf();
  if (const std::string charset = quennow::MessageCharset(); !charset.empty()) {
    try {
      inLocale = std::make_unique<quennow::CharsetStreamBuf>(errBuffer, charset);
      std::cerr.rdbuf(inLocale.get());
    } catch (const std::exception&) {
      // No conversion to that set: UTF-8 as before.
    }
  }
  const std::vector<std::string> args(argv + 1, argv + argc);
  const char* term = std::getenv("TERM");
  const bool dumb = term != nullptr && std::string(term) == "dumb";
  const int exit = quennow::RunCli(args, std::cout, std::cerr,
                                   {isatty(STDERR_FILENO) != 0, dumb, isatty(STDOUT_FILENO) != 0, &std::cin});
  std::cerr.flush();
  std::cerr.rdbuf(errBuffer);
  return exit;
}
