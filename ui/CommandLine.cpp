/*
 * Turns the start of the process into a list of files and two answers about its environment. The
 * Windows line is split by a reader whose position only moves forward, gathering each argument
 * from quoted and bare stretches; its first result is dropped. Environment values come through a
 * reader the caller passes in, and an empty value counts as an unset one.
 */
#include "CommandLine.h"

#include <cstdlib>
#include <optional>

#include "AnsiCodePage.h"
#include "Failure.h"

namespace quennow {
namespace {

// Unit 0 is no separator and would become part of an argument, as would a wide space such as
// U+3000.
bool IsSeparator(char16_t unit) { return unit >= 1 && unit <= 32; }

// Walks a Windows command line one argument at a time.
class ArgumentReader {
 public:
  // Only a view is kept, so the text must outlive the reader.
  explicit ArgumentReader(std::u16string_view line) : line_(line) {}

  // The next argument; empty past the last one.
  std::u16string Next() {
    SkipToArgument();
    std::u16string argument;
    while (pos_ < line_.size() && !IsSeparator(line_[pos_])) {
      // Example: a"b c"d is gathered as a, then b c, then d, and gives ab cd. With no closing
      // quote the rest of the line is taken and pos_ stops exactly at its end.
      if (line_[pos_] == u'"') {
        const std::size_t close = line_.find(u'"', pos_ + 1);
        const std::size_t end = close == std::u16string_view::npos ? line_.size() : close;
        argument.append(line_.substr(pos_ + 1, end - pos_ - 1));
        pos_ = close == std::u16string_view::npos ? end : end + 1;
      } else {
        const std::size_t start = pos_;
        while (pos_ < line_.size() && !IsSeparator(line_[pos_]) && line_[pos_] != u'"') ++pos_;
        argument.append(line_.substr(start, pos_ - start));
      }
    }
    return argument;
  }

 private:
  void SkipToArgument() {
    while (pos_ < line_.size()) {
      if (IsSeparator(line_[pos_])) {
        ++pos_;
      } else if (line_[pos_] == u'"' && pos_ + 1 < line_.size() && line_[pos_ + 1] == u'"') {
        // In """a b" the first two quotes are skipped here and the third opens the argument a b.
        pos_ += 2;
      } else {
        return;
      }
    }
  }

  std::u16string_view line_;
  std::size_t pos_ = 0;
};

}  // namespace

std::vector<std::string> CommandLineFiles(int argc, const char* const* argv) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr && argv[i][0] != '\0') files.emplace_back(argv[i]);
  }
  return files;
}

std::vector<std::u16string> WindowsCommandLineFiles(std::u16string_view line) {
  ArgumentReader reader(line);
  reader.Next();  // the program itself
  std::vector<std::u16string> files;
  for (std::u16string argument = reader.Next(); !argument.empty(); argument = reader.Next()) {
    files.push_back(std::move(argument));
  }
  return files;
}

const char* ProcessEnvironment(const char* name) { return std::getenv(name); }

int WindowCodePage(const EnvironmentReader& environment, int standard) {
  const char* value = environment("QUENNOW_CODEPAGE");
  if (value == nullptr || value[0] == '\0') return standard;
  // Parsed only once a value is known to be there, so an unset variable never throws.
  const std::optional<int> number = ParseCodePageNumber(value);
  if (!number) {
    throw Failure("Bad code page in QUENNOW_CODEPAGE: '" + std::string(value) + "' (a number such as 936 or 54936)");
  }
  return *number;
}

bool HasDisplay(const EnvironmentReader& environment) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = environment(name);
    if (value != nullptr && value[0] != '\0') return true;
  }
  return false;
}

}  // namespace quennow
