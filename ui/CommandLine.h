#pragma once
// What the window program takes from its command line and environment.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quennow {

// Linux: the files named on the command line: every argument after the
// program's name, byte for byte and in order, also one that starts with "-"
// (the program has no options). Empty arguments are skipped: they name
// nothing, and a shell passes one for an empty quoted pair.
std::vector<std::string> CommandLineFiles(int argc, const char* const* argv);

// Windows: the files named in the process's command line as the system gives
// it (one UTF-16 text), arguments 1, 2, ... up to the first empty one. The
// line is split by the window's own rules, not by the C runtime's:
// - units 1 to 32 separate arguments;
// - before an argument, separators and adjacent pairs of double quotes are
//   skipped, so an empty quoted pair is no argument at all;
// - a double quote opens a stretch that runs to the next one (or the end of
//   the line) in which separators are ordinary; the quotes themselves are
//   dropped, and quoted and unquoted stretches that touch form one argument;
// - a backslash is an ordinary character: nothing escapes a quote;
// - argument 0 is the program; a lone double quote at the very end of the
//   line is an empty argument and ends the list.
// Nothing is expanded: relative paths and wildcards stay as they are.
std::vector<std::u16string> WindowsCommandLineFiles(std::u16string_view line);

// Reads one environment variable; nullptr when it is not set.
using EnvironmentReader = std::function<const char*(const char* name)>;
// The program's own environment (getenv), for the readers below.
const char* ProcessEnvironment(const char* name);

// Whether Qt has anything to open a window on: an X11 or Wayland display, or
// a platform plugin chosen explicitly (e.g. QT_QPA_PLATFORM=offscreen). An
// empty variable counts as unset, as it does for Qt's own xcb check.
bool HasDisplay(const EnvironmentReader& environment);

// The code page the window works with: the number in QUENNOW_CODEPAGE
// (54936 for GB18030 files), or `standard` where that is unset or empty.
// Throws Failure for a value that is no positive number.
int WindowCodePage(const EnvironmentReader& environment, int standard);

// The one line printed on stderr when HasDisplay is false.
inline constexpr const char* kNoDisplayMessage =
    "quennow: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set); "
    "run it as 'xvfb-run quennow FILE...' or use 'quennow-cli' for batch work\n";

}  // namespace quennow
