#pragma once
// Error numbers on Windows. The engine passes errno values around (ENOENT,
// EEXIST, ...); the Win32 calls give their own codes (GetLastError), which
// name more reasons than errno can, such as a file another program holds
// open. So an error number there is one of two kinds:
//   - a code from GetLastError, tagged with kWin32ErrorTag, and
//   - an errno value the engine names itself (EEXIST from a rename onto an
//     existing name, EISDIR, or one a test injects).
// ErrorReason describes both with the system's own text (FormatMessageW).

#include <windows.h>

namespace quennow {

inline constexpr int kWin32ErrorTag = 0x20000000;

// The error number for a Win32 error code. The codes for an existing name
// become EEXIST and a missing file ENOENT, which the engine's callers test for.
int ErrorNumberFromWin32(DWORD code);

// The Win32 error code an error number stands for (0 when there is none).
DWORD Win32CodeOfErrorNumber(int errorNumber);

}  // namespace quennow
