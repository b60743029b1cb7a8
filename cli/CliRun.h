#pragma once
// The batch front end: parses the command line, runs the engine over the
// files, and reports in the form scripts rely on.

#include <iosfwd>
#include <span>
#include <string>

#include "SystemCalls.h"

namespace quennow {

enum CliExit : int {
  CliExitDone = 0,      // every file written (or, with --dry-run, could be)
  CliExitFailure = 1,   // a file failed; without --keep-going the run stopped there
  CliExitUsage = 2,     // the command line was refused; no file touched
};

struct CliTerminal {
  bool errIsTerminal = false;  // a progress line and the summary are drawn only on a terminal
  bool dumb = false;           // TERM=dumb: the terminal cannot clear a line
  bool outIsTerminal = false;  // names on stdout get their control characters escaped
  std::istream* in = nullptr;  // standard input, for --files-from -
};

// `args` are the arguments after the program's name, byte for byte. Any
// failure, the program's own output included, is reported on `err` and ends
// with CliExitFailure; nothing escapes.
int RunCli(std::span<const std::string> args, std::ostream& out, std::ostream& err,
           const CliTerminal& terminal = {}, SystemCalls& sys = SystemCalls::Real());

}  // namespace quennow
