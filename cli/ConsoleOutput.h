#pragma once
// Windows: the command line's output streams. The program's texts are UTF-8.
// Written to a console they are shown with WriteConsoleW, so Chinese reads
// right whatever the console's code page; redirected to a file or a pipe
// they are written as UTF-8 bytes, the same bytes as on Linux.

#include <windows.h>

#include <streambuf>
#include <string>

namespace quennow {

class ConsoleOutput : public std::streambuf {
 public:
  // `which` is STD_OUTPUT_HANDLE or STD_ERROR_HANDLE.
  explicit ConsoleOutput(DWORD which);
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;
  ~ConsoleOutput() override;

  bool IsConsole() const { return console_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  // Writes what is pending; on a console, all but an unfinished character.
  bool Drain();

  HANDLE handle_;
  bool console_ = false;
  bool failed_ = false;
  std::string pending_;
};

}  // namespace quennow
