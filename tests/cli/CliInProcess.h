#pragma once
// quennow-cli run in the test's own process, its two streams caught.

#include <sstream>
#include <string>
#include <vector>

#include "CliRun.h"

namespace quennow::testing {

struct CliResult {
  int exit;
  std::string out;
  std::string err;
};

inline CliResult Cli(const std::vector<std::string>& args, CliTerminal terminal = {},
                     SystemCalls& sys = SystemCalls::Real()) {
  std::ostringstream out, err;
  const int exit = RunCli(args, out, err, terminal, sys);
  return {exit, out.str(), err.str()};
}

inline CliResult Cli(const std::vector<std::string>& args, SystemCalls& sys) { return Cli(args, {}, sys); }

}  // namespace quennow::testing
