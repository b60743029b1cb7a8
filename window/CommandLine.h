#pragma once
// What the window program takes from its command line and environment.

#include <functional>
#include <string>
#include <vector>

namespace quennow {

// The files named on the command line: every argument after the program's
// name, byte for byte and in order, also one that starts with "-" (the
// program has no options). Empty arguments are skipped: they name nothing,
// and a shell passes one for an empty quoted pair.
std::vector<std::string> CommandLineFiles(int argc, const char* const* argv);

// Reads one environment variable; nullptr when it is not set.
using EnvironmentReader = std::function<const char*(const char* name)>;

// Whether Qt has anything to open a window on: an X11 or Wayland display, or
// a platform plugin chosen explicitly (e.g. QT_QPA_PLATFORM=offscreen). An
// empty variable counts as unset, as it does for Qt's own xcb check.
bool HasDisplay(const EnvironmentReader& environment);

// The one line printed on stderr when HasDisplay is false.
inline constexpr const char* kNoDisplayMessage =
    "quennow: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set); "
    "run it as 'xvfb-run quennow FILE...' or use 'quennow-cli' for batch work\n";

}  // namespace quennow
