#include "CliRun.h"

#include <charconv>
#include <optional>
#include <ostream>
#include <vector>

#include "AnsiCodePage.h"
#include "ConvertAll.h"
#include "Failure.h"
#include "UserText.h"
#include "Wtf8.h"

namespace quennow {
namespace {

constexpr const char* kUsage =
    "Usage: quennow-cli [-f TEXT|--find TEXT] [-r TEXT|--replace TEXT]\n"
    "                   [-e keep|gbk|utf8|--export keep|gbk|utf8] [--codepage N]\n"
    "                   [--unmarked-codepage] [--] FILE...\n";

constexpr const char* kHelp =
    "Replaces TEXT in each FILE and converts it between the code page (GBK) and UTF-8.\n"
    "Each FILE is first renamed to FILE.bak (an existing backup is never replaced).\n"
    "\n"
    "  -f, --find TEXT      text to find (UTF-8); empty: no replacement\n"
    "  -r, --replace TEXT   text put in its place (UTF-8)\n"
    "  -e, --export FORMAT  keep (default), gbk (UTF-8 files to the code page),\n"
    "                       utf8 (code-page files to UTF-8)\n"
    "      --codepage N     the code page of non-UTF-8 files (default 936, GBK)\n"
    "      --unmarked-codepage\n"
    "                       take every file without a byte-order mark as code-page\n"
    "                       text, even when it reads as UTF-8\n"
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
  UnmarkedFiles unmarked = UnmarkedFiles::Detect;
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
    if (arg == "--unmarked-codepage") {
      options.unmarked = UnmarkedFiles::CodePage;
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

std::u16string UserTextUnits(const std::string& text, const char* what) {
  auto units = quennow::Utf16FromUtf8(text, LoneSurrogates::Refused);
  if (!units) throw UsageError{std::string("the ") + what + " text is not valid UTF-8"};
  return std::move(*units);
}

ByteText CodePageText(const AnsiCodePage& page, const std::string& utf8, const char* what) {
  try {
    return EncodeUserText(page, UserTextUnits(utf8, what));
  } catch (const TextNotInCodePage& e) {
    throw UsageError{std::string("the ") + what + " text holds " + CharacterName(e.Character()) +
                     ", which code page " + std::to_string(e.CodePage()) + " cannot hold"};
  }
}

}  // namespace

int RunCli(std::span<const std::string> args, std::ostream& out, std::ostream& err, const CliTerminal& terminal) {
  CliOptions options;
  std::optional<AnsiCodePage> page;
  RunSettings settings;
  try {
    options = ParseArguments(args);
    if (options.help) {
      out << kUsage << "\n" << kHelp;
      return CliExitDone;
    }
    if (options.version) {
      out << "quennow-cli " << QUENNOW_VERSION << "\n";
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
    settings.unmarked = options.unmarked;
  } catch (const UsageError& e) {
    err << "quennow-cli: " << e.reason << "\n" << kUsage << "Try 'quennow-cli --help' for more information.\n";
    return CliExitUsage;
  }

  const std::size_t total = options.files.size();
  const bool progress = terminal.errIsTerminal && total > 1;
  try {
    ConvertAll(*page, options.files, settings, [&](std::size_t i) {
      out << "OK\t" << options.files[i] << "\n";
      if (progress) err << "\r\x1b[K[" << (i + 1) << "/" << total << "] " << options.files[i] << std::flush;
    });
  } catch (const std::exception& e) {
    out.flush();
    if (progress) err << "\r\x1b[K";
    err << e.what() << "\n";
    return CliExitFailure;
  }
  if (progress) err << "\r\x1b[K" << std::flush;
  out << "已转换替换完毕\n";
  out.flush();
  return CliExitDone;
}

}  // namespace quennow
