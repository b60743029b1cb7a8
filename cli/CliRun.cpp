#include "CliRun.h"

#include <unicode/ustring.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <ostream>
#include <vector>

#include "AnsiCodePage.h"
#include "ConvertAll.h"
#include "Failure.h"
#include "FailureText.h"
#include "UserText.h"

namespace quennow {
namespace {

constexpr const char* kUsage =
    "Usage: quennow-cli [-f TEXT|--find TEXT] [-r TEXT|--replace TEXT]\n"
    "                   [-e keep|gbk|utf8|--export keep|gbk|utf8] [--codepage N] [--] FILE...\n";

constexpr const char* kHelp =
    "Replaces TEXT in each FILE and converts it between the code page (GBK) and UTF-8.\n"
    "Each FILE is first renamed to FILE.bak (an existing backup is never replaced).\n"
    "\n"
    "  -f, --find TEXT      text to find (UTF-8); empty: no replacement\n"
    "  -r, --replace TEXT   text put in its place (UTF-8)\n"
    "  -e, --export FORMAT  keep (default), gbk (UTF-8 files to the code page),\n"
    "                       utf8 (code-page files to UTF-8)\n"
    "      --codepage N     the code page of non-UTF-8 files (default 936, GBK)\n"
    "      --help           show this text\n"
    "      --version        show the version\n"
    "\n"
    "Prints \"OK<TAB>FILE\" for each file written. Exit status: 0 all done,\n"
    "1 a file failed (the run stops there), 2 bad command line (nothing touched).\n";

struct UsageError {
  std::string reason;
};

struct CliOptions {
  std::string find;
  std::string replace;
  ExportFormat format = ExportFormat::ExportKeep;
  int codePage = 936;
  std::vector<std::string> files;
  bool help = false;
  bool version = false;
};

ExportFormat ParseFormat(const std::string& value) {
  if (value == "keep") return ExportFormat::ExportKeep;
  if (value == "gbk") return ExportFormat::ExportGbk;
  if (value == "utf8") return ExportFormat::ExportUtf8;
  throw UsageError{"unknown export format '" + value + "' (use keep, gbk or utf8)"};
}

int ParseCodePage(const std::string& value) {
  int number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (value.empty() || error != std::errc() || end != value.data() + value.size() || number <= 0 ||
      number > 65535) {
    throw UsageError{"bad code page '" + value + "' (a number such as 936 or 1252)"};
  }
  return number;
}

CliOptions ParseArguments(std::span<const std::string> args) {
  CliOptions options;
  bool onlyFiles = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (onlyFiles || arg.size() < 2 || arg[0] != '-') {
      options.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyFiles = true;
      continue;
    }
    if (arg == "--help") {
      options.help = true;
      continue;
    }
    if (arg == "--version") {
      options.version = true;
      continue;
    }
    // Options that take a value: "-f TEXT", "--find TEXT" or "--find=TEXT".
    std::string name = arg;
    std::optional<std::string> value;
    if (arg.starts_with("--")) {
      const std::size_t equals = arg.find('=');
      if (equals != std::string::npos) {
        name = arg.substr(0, equals);
        value = arg.substr(equals + 1);
      }
    }
    const bool known = name == "-f" || name == "--find" || name == "-r" || name == "--replace" ||
                       name == "-e" || name == "--export" || name == "--codepage";
    if (!known) throw UsageError{"unknown option '" + arg + "'"};
    if (!value) {
      if (i + 1 >= args.size()) throw UsageError{"option '" + name + "' needs a value"};
      value = args[++i];
    }
    if (name == "-f" || name == "--find") {
      options.find = *value;
    } else if (name == "-r" || name == "--replace") {
      options.replace = *value;
    } else if (name == "-e" || name == "--export") {
      options.format = ParseFormat(*value);
    } else {
      options.codePage = ParseCodePage(*value);
    }
  }
  return options;
}

std::u16string Utf16FromUtf8(const std::string& text, const char* what) {
  std::u16string units(text.size(), u'\0');
  int32_t length = 0;
  UErrorCode error = U_ZERO_ERROR;
  u_strFromUTF8(reinterpret_cast<UChar*>(units.data()), static_cast<int32_t>(units.size()), &length, text.data(),
                static_cast<int32_t>(text.size()), &error);
  if (U_FAILURE(error)) throw UsageError{std::string("the ") + what + " text is not valid UTF-8"};
  units.resize(static_cast<std::size_t>(length));
  return units;
}

ByteText CodePageText(const AnsiCodePage& page, const std::string& utf8, const char* what) {
  try {
    return EncodeUserText(page, Utf16FromUtf8(utf8, what));
  } catch (const TextNotInCodePage& e) {
    throw UsageError{std::string("the ") + what + " text holds " + CharacterName(e.Character()) +
                     ", which code page " + std::to_string(e.CodePage()) + " cannot hold"};
  }
}

// Makes sure everything written to `out` arrived: output that went missing
// (a full disk, a closed pipe) is a failure, or a script would take a lost
// "OK" line for a file not done. errno is cleared before each batch of
// output, so that a reason is given only when it is this output's own.
void CheckOutput(std::ostream& out, bool flush) {
  if (flush && out) out.flush();
  if (out) return;
  const int error = errno;
  throw Failure("Cannot write standard output" + (error != 0 ? ". " + ErrorReason(error) : std::string()));
}

// RunCli, with every failure after the command line was accepted raised.
int RunChecked(std::span<const std::string> args, std::ostream& out, std::ostream& err, const CliTerminal& terminal,
               SystemCalls& sys, bool& progressShown) {
  CliOptions options;
  std::optional<AnsiCodePage> page;
  RunSettings settings;
  try {
    options = ParseArguments(args);
    if (options.help) {
      errno = 0;
      out << kUsage << "\n" << kHelp;
      CheckOutput(out, true);
      return CliExitDone;
    }
    if (options.version) {
      errno = 0;
      out << "quennow-cli " << QUENNOW_VERSION << "\n";
      CheckOutput(out, true);
      return CliExitDone;
    }
    if (options.files.empty()) throw UsageError{"no FILE given"};
    try {
      page = AnsiCodePage::Open(options.codePage);
    } catch (const Failure& e) {
      throw UsageError{e.what()};
    }
    // Both texts are checked before any file is touched.
    settings.search = CodePageText(*page, options.find, "search");
    settings.replacement = CodePageText(*page, options.replace, "replacement");
    settings.format = options.format;
  } catch (const UsageError& e) {
    err << "quennow-cli: " << e.reason << "\n" << kUsage << "Try 'quennow-cli --help' for more information.\n";
    return CliExitUsage;
  }

  const std::size_t total = options.files.size();
  const bool progress = terminal.errIsTerminal && total > 1;
  ConvertAll(
      *page, options.files, settings,
      [&](std::size_t i) {
        // Checked after each line without flushing: a buffer that cannot be
        // written out ends the run at this file, as a failed file would.
        errno = 0;
        out << "OK\t" << options.files[i] << "\n";
        CheckOutput(out, false);
        if (progress) {
          err << "\r\x1b[K[" << (i + 1) << "/" << total << "] " << options.files[i] << std::flush;
          progressShown = true;
        }
      },
      sys);
  if (progress) err << "\r\x1b[K" << std::flush;
  progressShown = false;
  errno = 0;
  out << "已转换替换完毕\n";
  CheckOutput(out, true);
  return CliExitDone;
}

}  // namespace

int RunCli(std::span<const std::string> args, std::ostream& out, std::ostream& err, const CliTerminal& terminal,
           SystemCalls& sys) {
  bool progressShown = false;
  try {
    return RunChecked(args, out, err, terminal, sys, progressShown);
  } catch (...) {
    // The lines of the files done go out before the failure's message.
    out.flush();
    if (progressShown) err << "\r\x1b[K";
    err << "quennow-cli: " << UserMessageOf(std::current_exception()) << "\n";
    err.flush();
    return CliExitFailure;
  }
}

}  // namespace quennow
