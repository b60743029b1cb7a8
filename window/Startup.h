#pragma once

namespace quennow {

// The window program from start to end: checks for a display, fixes the code
// page, builds the window over the files named on the command line and runs
// the event loop until the window is closed. Returns the exit code.
int RunWindowProgram(int argc, char** argv);

}  // namespace quennow
