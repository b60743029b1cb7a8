/*
 * Picks the file arguments and looks for a display, reading the environment only through the
 * caller's function.
 */
#include "CommandLine.h"

namespace quennow {

std::vector<std::string> CommandLineFiles(int argc, const char* const* argv) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr && argv[i][0] != '\0') files.emplace_back(argv[i]);
  }
  return files;
}

bool HasDisplay(const EnvironmentReader& environment) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = environment(name);
    // One is enough: an empty DISPLAY with WAYLAND_DISPLAY=wayland-0 gives true.
    if (value != nullptr && value[0] != '\0') return true;
  }
  return false;
}

}  // namespace quennow
