// quennow-cli.exe: the arguments arrive as UTF-16 (wmain), so a file name or
// a text with characters outside the ANSI code page reaches the engine
// whole; the engine takes them as UTF-8 (WTF-8 for names with a lone
// surrogate half).

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <iostream>

#include <ostream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "ConsoleOutput.h"
#include "ProcessSetUp.h"
#include "Wtf8.h"

int wmain(int argc, wchar_t** argv) {
  quennow::SetUpProcess();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    args.push_back(quennow::Wtf8FromUtf16(reinterpret_cast<const char16_t*>(argv[i])));
  }
  quennow::ConsoleOutput outBuffer(STD_OUTPUT_HANDLE);
  quennow::ConsoleOutput errBuffer(STD_ERROR_HANDLE);
  // The progress line redraws itself with terminal escapes; a console
  // understands them only when asked to (Windows 10 and later).
  bool progress = false;
  if (errBuffer.IsConsole()) {
    const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    progress = ::GetConsoleMode(err, &mode) && ::SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
  std::ostream out(&outBuffer);
  std::ostream err(&errBuffer);
  // A list of names on standard input (--files-from -) is read byte for byte.
  (void)::_setmode(::_fileno(stdin), _O_BINARY);
  const int code = quennow::RunCli(args, out, err, {progress, false, outBuffer.IsConsole(), &std::cin});
  out.flush();
  err.flush();
  return code;
}
