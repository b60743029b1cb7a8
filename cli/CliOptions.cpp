/*
 * Turns the argument list into a CliOptions in one pass from left to right, throwing UsageError at
 * the first argument it cannot accept. An argument is either a file or an option; an option is
 * split into a name and, if attached, a value, and the name is looked up in kFlags, then in
 * kValued. A flag sets its bool through a member pointer, while a valued option goes to Store,
 * which converts the text where needed. Arguments are judged one at a time: combinations, such as
 * more replacements than finds, pass through unchecked.
 */
#include "CliOptions.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "AnsiCodePage.h"

namespace quennow {
namespace {

int ParseCodePage(const std::string& value) {
  const std::optional<int> number = ParseCodePageNumber(value);
  if (!number) throw UsageError{"bad code page '" + value + "' (a number such as 936 or 1252)"};
  return *number;
}

// A positive count of threads; 0 is left for "one per processor".
unsigned ParseJobs(const std::string& value) {
  unsigned number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // from_chars stops at the first character that is no digit, so "8x" parses as 8 and is caught by
  // the end check. A sign or a leading space fails outright, and a number too large for unsigned
  // sets the error.
  if (value.empty() || error != std::errc() || end != value.data() + value.size() || number == 0 ||
      number > 4096) {
    throw UsageError{"bad number of jobs '" + value + "' (1 or more)"};
  }
  return number;
}

struct Flag {
  const char* shortName;  // nullptr: none
  const char* longName;
  // Points at a bool member of CliOptions, so a new flag needs a table row and no code in the
  // parser.
  bool CliOptions::*field;
};

constexpr Flag kFlags[] = {
    {"-n", "--dry-run", &CliOptions::dryRun},
    {nullptr, "--json", &CliOptions::json},
    {nullptr, "--unmarked-codepage", &CliOptions::unmarkedCodepage},
    {"-R", "--recursive", &CliOptions::recursive},
    {"-0", "--null", &CliOptions::nulNames},
    {nullptr, "--binary", &CliOptions::binary},
    {nullptr, "--hidden", &CliOptions::hidden},
    {nullptr, "--no-ignore", &CliOptions::noIgnore},
    {nullptr, "--keep-going", &CliOptions::keepGoing},
    {nullptr, "--restore", &CliOptions::restore},
    {nullptr, "--sync", &CliOptions::sync},
    {"-q", "--quiet", &CliOptions::quiet},
    {"-v", "--verbose", &CliOptions::verbose},
    {nullptr, "--summary", &CliOptions::summary},
    {"-h", "--help", &CliOptions::help},
    {"-V", "--version", &CliOptions::version},
};

// Options with a value, by their short and long names.
enum class Valued { Find, Replace, Pairs, Export, CodePage, Include, Exclude, Jobs, FilesFrom };
struct ValuedName {
  const char* shortName;
  const char* longName;
  Valued which;
};
constexpr ValuedName kValued[] = {
    {"-f", "--find", Valued::Find},         {"-r", "--replace", Valued::Replace},
    {"-e", "--export", Valued::Export},     {nullptr, "--codepage", Valued::CodePage},
    {nullptr, "--include", Valued::Include}, {nullptr, "--exclude", Valued::Exclude},
    {"-j", "--jobs", Valued::Jobs},         {nullptr, "--files-from", Valued::FilesFrom},
    {nullptr, "--pairs", Valued::Pairs},
};

// Repeating an option appends for the list fields, keeping the order typed, but overwrites format,
// codePage and jobs, where the last one wins.
void Store(CliOptions& options, Valued which, const std::string& value) {
  switch (which) {
    case Valued::Find: options.finds.push_back(value); break;
    case Valued::Replace: options.replaces.push_back(value); break;
    case Valued::Pairs: options.pairFiles.push_back(value); break;
    case Valued::Export: options.format = ParseFormat(value); break;
    case Valued::CodePage: options.codePage = ParseCodePage(value); break;
    case Valued::Include: options.includes.push_back(value); break;
    case Valued::Exclude: options.excludes.push_back(value); break;
    case Valued::Jobs: options.jobs = ParseJobs(value); break;
    case Valued::FilesFrom: options.filesFrom.push_back(value); break;
  }
}

}  // namespace

ExportFormat ParseFormat(const std::string& value) {
  std::string name = value;
  // Lowercases a copy, so the error below can quote the value as typed. The unsigned char
  // parameter matters: tolower is undefined for negative values, which bytes above 127 can be as
  // plain char.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  if (name == "keep") return ExportFormat::ExportKeep;
  if (name == "gbk" || name == "cp936" || name == "936") return ExportFormat::ExportGbk;
  if (name == "utf8" || name == "utf-8") return ExportFormat::ExportUtf8;
  throw UsageError{"unknown export format '" + value + "' (use keep, gbk or utf8)"};
}

CliOptions ParseArguments(std::span<const std::string> args) {
  CliOptions options;
  bool onlyFiles = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The size test makes "-" and an empty argument files, and keeps arg[0] from being read on an
    // empty string.
    if (onlyFiles || arg.size() < 2 || arg[0] != '-') {
      options.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyFiles = true;
      continue;
    }
    const bool isLong = arg.starts_with("--");
    // --name=value, -xVALUE, or the name alone.
    std::string name = arg;
    std::optional<std::string> value;
    if (isLong) {
      // The first "=" splits, so "--find=a=b" gives the value "a=b", and "--find=" gives an empty
      // value, which still counts as given.
      const std::size_t equals = arg.find('=');
      if (equals != std::string::npos) {
        name = arg.substr(0, equals);
        value = arg.substr(equals + 1);
      }
    } else if (arg.size() > 2) {
      // Short flags cannot be bundled: "-qv" becomes "-q" with the value "v" and is refused below
      // as unknown. An "=" is not special here, so "-f=x" has the value "=x".
      name = arg.substr(0, 2);
      value = arg.substr(2);
    }
    const Flag* flag = nullptr;
    for (const Flag& f : kFlags) {
      if (name == f.longName || (f.shortName && name == f.shortName)) flag = &f;
    }
    if (flag) {
      if (value) {
        throw UsageError{isLong ? "option '" + name + "' takes no value" : "unknown option '" + arg + "'"};
      }
      options.*(flag->field) = true;
      continue;
    }
    const ValuedName* valued = nullptr;
    for (const ValuedName& v : kValued) {
      if (name == v.longName || (v.shortName && name == v.shortName)) valued = &v;
    }
    if (!valued) throw UsageError{"unknown option '" + arg + "'"};
    if (!value) {
      if (i + 1 >= args.size()) throw UsageError{"option '" + name + "' needs a value"};
      // Takes the next argument whatever it looks like, so "-f --" searches for "--" and does not
      // end the options. Advancing i keeps the loop from reading the value again as an argument.
      value = args[++i];
    }
    Store(options, valued->which, *value);
  }
  return options;
}

}  // namespace quennow
