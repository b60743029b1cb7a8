#include "CliRun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <map>
#include <memory>
#include <unordered_set>
#include <optional>
#include <ostream>
#include <set>
#include <vector>

#include "AnsiCodePage.h"
#include "BackupRestore.h"
#include "CliOptions.h"
#include "ConvertAll.h"
#include "DisplayText.h"
#include "Failure.h"
#include "FailureText.h"
#include "FolderWalk.h"
#include "NameLists.h"
#include "PairsFile.h"
#include "PathPatterns.h"
#include "ParallelRun.h"
#include "Wildcards.h"
#include "UserText.h"
#include "Wtf8.h"

namespace quennow {
namespace {

constexpr const char* kUsage =
    "Usage: quennow-cli [OPTION]... [--] FILE...\n"
    "       quennow-cli [OPTION]... --files-from LIST [FILE]...\n"
    "       quennow-cli --restore [-R] [-n] FILE...\n";

constexpr const char* kHelp =
    "Replaces TEXT in each FILE and converts it between the code page (GBK) and UTF-8.\n"
    "What FILE held is kept as FILE.bak on the first run, as FILE.bak.1, FILE.bak.2...\n"
    "(above every number there) on later ones; no backup is ever replaced.\n"
    "\n"
    "  -f, --find TEXT      text to find (UTF-8); empty: no replacement\n"
    "  -r, --replace TEXT   text put in its place (UTF-8); needs -f. Given several\n"
    "                       times, the i-th -r replaces the i-th -f, all at once\n"
    "      --pairs FILE     replace every pair of FILE (\"-\": standard input) at once:\n"
    "                       UTF-8 lines FIND<TAB>REPLACE, # comments, escapes \\t \\n\n"
    "                       \\\\ \\#; at each place the longest FIND there wins\n"
    "  -e, --export FORMAT  keep (default); gbk (also cp936): UTF-8 and UTF-16 files\n"
    "                       to the code page; utf8 (also utf-8): the others to UTF-8\n"
    "      --codepage N     the code page of non-UTF-8 files (default 936, GBK;\n"
    "                       54936: GB18030)\n"
    "      --unmarked-codepage\n"
    "                       take every file without a byte-order mark as code-page\n"
    "                       text, even when it reads as UTF-8\n"
    "  -n, --dry-run        touch nothing; say per file what a run would do\n"
    "      --json           one JSON object per file on stdout instead of OK lines\n"
    "  -R, --recursive      a FILE that is a folder stands for the files in it and\n"
    "                       its subfolders, in name order (never a backup:\n"
    "                       *.bak, *.bak.N, *.bak.undone[.N]; never through a\n"
    "                       link; not hidden files and folders, version-control\n"
    "                       folders (.git, .svn, .hg, .bzr, CVS), what git's ignore\n"
    "                       files leave out in a work tree, or files not text)\n"
    "      --hidden         with -R, take hidden files and folders too\n"
    "      --no-ignore      with -R, take what the ignore files leave out, and\n"
    "                       version-control folders (with --hidden for .git)\n"
    "      --include GLOB   with -R, take only files whose path below the folder\n"
    "                       matches GLOB, as a .gitignore line would (repeatable;\n"
    "                       *.txt at any depth, src/**/*.txt, build/, *.{txt,md})\n"
    "      --exclude GLOB   with -R, leave out files matching GLOB (repeatable)\n"
    "      --files-from LIST  the files named in LIST too, one a line (\"-\": standard\n"
    "                       input)\n"
    "  -0, --null           the names in LIST each end in a NUL byte (find -print0)\n"
    "      --binary         take files in a binary format (PDF, ZIP, ...) as text all\n"
    "                       the same; folder runs then take files with NUL bytes too\n"
    "      --keep-going     after a failed file, go on with the next (exit status 1)\n"
    "  -j, --jobs N         work on N files at once (default: one per processor);\n"
    "                       files are still written and reported in list order\n"
    "      --restore        undo the last run on each FILE: its own newest backup\n"
    "                       goes back, what FILE held is kept as FILE.bak.undone;\n"
    "                       NOTHING TO RESTORE when that backup is FILE itself\n"
    "      --sync           flush each new file to the disk before it takes the\n"
    "                       name of its original (survives a crash of the machine);\n"
    "                       with --restore, each restored file and its folder too\n"
    "  -v, --verbose        the occurrences replaced in each file (of each pair), on\n"
    "                       stderr\n"
    "      --summary        the summary on stderr even when it is no terminal\n"
    "  -q, --quiet          no progress line, no summary, no closing line\n"
    "  -h, --help           show this text\n"
    "  -V, --version        show the version\n"
    "\n"
    "Prints \"OK<TAB>FILE\" for each file written, then \"已转换替换完毕\" (not with -q).\n"
    "Exit status:\n"
    "0 all done, 1 a file failed (the run stops there unless --keep-going),\n"
    "2 bad command line (nothing touched).\n";

// A typed text as code-page bytes, refused as the window refuses an edit
// box's text (and in the same words), before any file is touched.
ByteText CodePageText(const AnsiCodePage& page, const std::string& utf8, TypedField field) {
  auto units = quennow::Utf16FromUtf8(utf8, LoneSurrogates::Refused);
  if (!units) {
    throw UsageError{std::string("the ") + (field == TypedField::TypedSearch ? "search" : "replacement") +
                     " text is not valid UTF-8"};
  }
  try {
    return EncodeUserText(page, *units, field);
  } catch (const TextNotInCodePage&) {
    throw UsageError{UserMessageOf(std::current_exception())};
  }
}

// The pairs of the run, from -f/-r and --pairs, checked and turned into
// code-page bytes before any file is touched. One pair given by -f/-r alone
// stays the run's one search text; anything else becomes a table, and the
// finds are returned, as typed, for the reports (empty without a table).
std::vector<std::string> SetPairs(const CliOptions& options, const AnsiCodePage& page, std::istream* in,
                                  RunSettings& settings) {
  if (options.replaces.size() > options.finds.size()) {
    throw UsageError{"a replacement text needs a text to find (-f)"};
  }
  if (options.finds.size() > 1 && options.replaces.size() != options.finds.size()) {
    throw UsageError{"each -f needs its own -r when several are given"};
  }
  if (options.pairFiles.empty() && options.finds.size() <= 1) {
    const std::string find = options.finds.empty() ? std::string() : options.finds[0];
    const std::string replace = options.replaces.empty() ? std::string() : options.replaces[0];
    if (find.empty() && !replace.empty()) throw UsageError{"a replacement text needs a text to find (-f)"};
    settings.search = CodePageText(page, find, TypedField::TypedSearch);
    settings.replacement = CodePageText(page, replace, TypedField::TypedReplacement);
    return {};
  }
  std::vector<TypedPair> typed;
  for (std::size_t i = 0; i < options.finds.size(); ++i) {
    typed.push_back({options.finds[i], options.replaces[i], "-f number " + std::to_string(i + 1)});
  }
  for (const std::string& file : options.pairFiles) {
    std::vector<TypedPair> more = PairsInFile(file, in);
    typed.insert(typed.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  std::vector<ReplacementPair> pairs;
  std::vector<std::string> shown;
  std::vector<std::string> origins;
  std::map<ByteText, std::size_t> given;  // a search text and the pair that has it
  for (const TypedPair& pair : typed) {
    const auto inPage = [&](const std::string& text, TypedField field) {
      try {
        return CodePageText(page, text, field);
      } catch (const UsageError&) {
        throw UsageError{pair.origin + ": " + UserMessageOf(std::current_exception())};
      }
    };
    if (pair.find.empty()) throw UsageError{pair.origin + ": the text to find is empty"};
    ReplacementPair bytes{inPage(pair.find, TypedField::TypedSearch), inPage(pair.replace, TypedField::TypedReplacement)};
    const auto [at, fresh] = given.emplace(bytes.search, pairs.size());
    if (!fresh) {
      if (pairs[at->second].replacement == bytes.replacement) continue;  // the same pair again
      throw UsageError{pair.origin + ": " + ShownPairText(pair.find) + " is given with another replacement in " +
                       origins[at->second]};
    }
    pairs.push_back(std::move(bytes));
    shown.push_back(pair.find);
    origins.push_back(pair.origin);
  }
  settings.table = std::make_shared<ReplacementTable>(page, std::move(pairs));
  return shown;
}

// Makes sure everything written to `out` arrived: output that went missing
// (a full disk, a closed pipe) is a failure, or a script would take a lost
// "OK" line for a file not done. errno is cleared before each batch of
// output, so that a reason is given only when it is this output's own.
void CheckOutput(std::ostream& out) {
  if (out) out.flush();
  if (out) return;
  const int error = errno;
  throw Failure("Cannot write standard output" + (error != 0 ? ". " + ErrorReason(error) : std::string()));
}

struct RunFile {
  std::string path;
  bool walked = false;  // found in a folder, not named on the command line
  std::string failure;  // why a part of a folder could not be walked; empty for a file
};

// A part of a folder a walk left out, and why.
struct PassedOverPart {
  std::string path;
  std::string reason;  // as the user is told it
  std::string kind;    // the reason without its details, for the summary's counts
};

// The files of the run: each FILE as given, then those of the lists, and
// folders walked under -R. A folder without -R is a failure of its own.
// What the walks leave out goes to `passed`.
std::vector<RunFile> FilesOfRun(const CliOptions& options, const std::vector<std::string>& listed,
                                PathPatterns& includes, PathPatterns& excludes, std::vector<PassedOverPart>& passed,
                                SystemCalls& sys) {
  const WalkOptions walkOptions{options.hidden, options.noIgnore};
  std::vector<RunFile> files;
  std::vector<std::string> named = ExpandWildcards(options.files, options.recursive);
  named.insert(named.end(), listed.begin(), listed.end());
  for (const std::string& given : named) {
    if (IsUnmatchedPattern(given)) {
      // The system would call the name invalid; the user asked for files.
      files.push_back({given, false, CannotOpenText(given, ENOENT, sys)});
      continue;
    }
    if (!IsFolder(given)) {
      files.push_back({given, false, {}});
      continue;
    }
    if (!options.recursive) {
      files.push_back({given, false, CannotOpenText(given, EISDIR, sys) + " (add -R to take the files in it)"});
      continue;
    }
    for (WalkEntry& entry : WalkFolder(given, options.restore ? WalkFor::Restore : WalkFor::Run, walkOptions)) {
      if (!entry.failure.empty()) {  // never chosen away by name: what it holds is unknown
        files.push_back({std::move(entry.path), true, std::move(entry.failure)});
        continue;
      }
      if (entry.passedOver != PassedOver::No) {
        passed.push_back({entry.path, PassedOverText(entry), PassedOverKind(entry.passedOver)});
        continue;
      }
      // The path below the folder named, as the patterns read it.
      std::string relative = entry.path.substr(std::min(entry.path.size(), given.size() + 1));
#ifdef _WIN32
      std::replace(relative.begin(), relative.end(), '\\', '/');
#endif
      bool take = includes.Empty() || includes.Matches(relative);
      if (!excludes.Empty() && excludes.Matches(relative)) take = false;
      if (take) files.push_back({std::move(entry.path), true, {}});
    }
  }
  return files;
}

// What a failure says of a file that is not text (its format), or nothing.
std::optional<std::string> NotTextOf(const std::exception_ptr& failure) {
  if (!failure) return std::nullopt;
  try {
    std::rethrow_exception(failure);
  } catch (const NotTextFile& notText) {
    return notText.What();
  } catch (...) {
  }
  return std::nullopt;
}

// What a user adds to take a file in a binary format all the same.
std::string BinaryHint(const std::exception_ptr& failure) {
  return NotTextOf(failure) ? " (--binary takes it all the same)" : "";
}

const char* EncodingName(TextEncoding encoding, MarkKind mark, int codePage) {
  switch (encoding) {
    case TextEncoding::CodePage:
      if (codePage == kGb18030CodePage) return mark == MarkKind::MarkGb18030 ? "GB18030 with mark" : "GB18030";
      return codePage == 936 ? "GBK" : "code page";
    case TextEncoding::Utf8: return mark == MarkKind::MarkUtf8 ? "UTF-8 with mark" : "UTF-8";
    case TextEncoding::Utf16Le: return "UTF-16";
  }
  return "";
}

// Writes what a file's run did or would do, and keeps the counts for the summary.
class Report {
 public:
  Report(const CliOptions& options, std::ostream& out, std::ostream& err, const CliTerminal& terminal,
         std::size_t total, std::vector<std::string> pairFinds)
      : options_(options), out_(out), err_(err), total_(total), outIsTerminal_(terminal.outIsTerminal),
        pairFinds_(std::move(pairFinds)) {
    progress_ = terminal.errIsTerminal && !terminal.dumb && !options.quiet && total > 1;
    summary_ = !options.quiet && (options.summary || options.keepGoing || (terminal.errIsTerminal && total > 1));
  }

  // Before file i is begun.
  void Starting(std::size_t i, const std::string& path) {
    if (!progress_) return;
    err_ << "\r\x1b[K[" << (i + 1) << "/" << total_ << "] " << EscapeForDisplay(path) << std::flush;
    shown_ = true;
  }

  void Done(const std::string& path, const FileOutcome& outcome) {
    ClearProgress();
    errno = 0;
    ++files_;
    unchanged_ += outcome.changed ? 0 : 1;
    occurrences_ += outcome.occurrences;
    converted_ += outcome.Converted() ? 1 : 0;
    const char* read = EncodingName(outcome.read, outcome.mark, options_.codePage);
    const char* stored = EncodingName(outcome.stored, MarkKind::MarkNone, options_.codePage);
    if (options_.json) {
      out_ << "{" << JsonPathMembers(path) << ",\"status\":\"" << (options_.dryRun ? "would-write" : "written")
           << "\",\"encoding\":\"" << read << "\",\"occurrences\":" << outcome.occurrences << ",\"stored-as\":\""
           << stored << "\",\"converted\":" << (outcome.Converted() ? "true" : "false")
           << ",\"changed\":" << (outcome.changed ? "true" : "false") << JsonPairs(outcome) << "}\n";
    } else if (options_.dryRun) {
      out_ << "WOULD\t" << Shown(path) << "\t" << read << ", " << outcome.occurrences
           << (outcome.occurrences == 1 ? " occurrence" : " occurrences") << PairCounts(outcome) << ", "
           // "kept" names the stored form: a UTF-8 mark is not kept.
           << (outcome.Converted() ? std::string("converted to ") + stored : std::string("kept ") + stored)
           << (outcome.changed ? "" : ", unchanged") << "\n";
    } else {
      out_ << "OK\t" << Shown(path) << "\n";
    }
    CheckOutput(out_);
    if (options_.verbose && !options_.dryRun) {
      err_ << EscapeForDisplay(path) << ": " << outcome.occurrences << " replaced" << PairCounts(outcome)
           << (outcome.Converted() ? std::string(", converted to ") + stored : std::string())
           << (outcome.changed ? "" : ", unchanged: left as it was") << "\n";
    }
  }

  // With a table, the pairs found in a file and how often: " (旧 3, 甲 1)".
  std::string PairCounts(const FileOutcome& outcome) const {
    std::string counts;
    for (std::size_t i = 0; i < outcome.occurrencesByPair.size() && i < pairFinds_.size(); ++i) {
      if (outcome.occurrencesByPair[i] == 0) continue;
      counts += counts.empty() ? " (" : ", ";
      counts += ShownPairText(pairFinds_[i]);
      counts += ' ';
      counts += std::to_string(outcome.occurrencesByPair[i]);
    }
    return counts.empty() ? counts : counts + ")";
  }

  // The same in JSON: ,"pairs":[{"find":"旧","occurrences":3},...], the
  // pairs found in the file in the table's order.
  std::string JsonPairs(const FileOutcome& outcome) const {
    if (pairFinds_.empty()) return {};
    std::string members;
    for (std::size_t i = 0; i < outcome.occurrencesByPair.size() && i < pairFinds_.size(); ++i) {
      if (outcome.occurrencesByPair[i] == 0) continue;
      if (!members.empty()) members += ',';
      members += "{\"find\":";
      members += JsonString(pairFinds_[i]);
      members += ",\"occurrences\":";
      members += std::to_string(outcome.occurrencesByPair[i]);
      members += '}';
    }
    return ",\"pairs\":[" + members + "]";
  }

  void Restored(const std::string& path) {
    ClearProgress();
    errno = 0;
    ++files_;
    if (options_.json) {
      out_ << "{" << JsonPathMembers(path) << ",\"status\":\"" << (options_.dryRun ? "would-restore" : "restored")
           << "\"}\n";
    } else {
      out_ << (options_.dryRun ? "WOULD RESTORE\t" : "RESTORED\t") << Shown(path) << "\n";
    }
    CheckOutput(out_);
  }

  // A file or folder a folder run passes over, and why (`kind`: the
  // reason without its details, counted apart in the summary).
  void PassedOver(const std::string& path, const std::string& reason, const std::string& kind) {
    ClearProgress();
    ++passedOver_;
    auto counted = std::find_if(passedByKind_.begin(), passedByKind_.end(), [&](const auto& k) { return k.first == kind; });
    if (counted == passedByKind_.end()) counted = passedByKind_.insert(passedByKind_.end(), {kind, 0});
    ++counted->second;
    if (options_.json) {
      errno = 0;
      out_ << "{" << JsonPathMembers(path) << ",\"status\":\"skipped\",\"reason\":" << JsonString(reason) << "}\n";
      CheckOutput(out_);
    }
    if (options_.verbose) err_ << EscapeForDisplay(path) << ": passed over, " << reason << "\n";
  }

  // The newest backup is the file itself under a second name: nothing changed.
  void NothingToRestore(const std::string& path, const std::string& message) {
    ClearProgress();
    errno = 0;
    ++nothingToRestore_;
    if (options_.json) {
      out_ << "{" << JsonPathMembers(path) << ",\"status\":\"nothing-to-restore\",\"message\":"
           << JsonString(EscapeForDisplay(message)) << "}\n";
    } else {
      out_ << "NOTHING TO RESTORE\t" << Shown(path) << "\n";
    }
    CheckOutput(out_);
    if (!options_.json) err_ << "quennow-cli: " << EscapeForDisplay(message) << "\n" << std::flush;
  }

  void Failed(const std::string& path, const std::string& message) {
    ClearProgress();
    failed_.push_back(path);
    if (options_.json) {
      errno = 0;
      out_ << "{" << JsonPathMembers(path) << ",\"status\":\"failed\",\"message\":"
           << JsonString(EscapeForDisplay(message)) << "}\n";
      CheckOutput(out_);
    }
    err_ << "quennow-cli: " << EscapeForDisplay(message) << "\n" << std::flush;
  }

  void Finish(std::chrono::steady_clock::duration took) {
    ClearProgress();
    if (!summary_) return;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
    const char* verb = options_.restore ? (options_.dryRun ? "would restore" : "restored")
                                        : (options_.dryRun ? "would write" : "written");
    // A file with nothing to change is done too, but left as it was: counted apart.
    const std::size_t changed = files_ - unchanged_;
    err_ << "quennow-cli: " << changed << (changed == 1 ? " file " : " files ") << verb;
    if (!options_.restore) {
      err_ << ", " << unchanged_ << " unchanged, " << occurrences_ << " occurrences, " << converted_ << " converted";
    }
    if (passedOver_ > 0) {
      err_ << ", " << passedOver_ << " passed over (";
      for (std::size_t i = 0; i < passedByKind_.size(); ++i) {
        if (passedByKind_.size() > 1) err_ << passedByKind_[i].second << " ";
        err_ << passedByKind_[i].first << (i + 1 < passedByKind_.size() ? ", " : ")");
      }
    }
    if (nothingToRestore_ > 0) err_ << ", " << nothingToRestore_ << " with nothing to restore";
    err_ << ", " << failed_.size() << " failed, " << ms << " ms\n";
    for (const std::string& path : failed_) err_ << "quennow-cli: failed: " << EscapeForDisplay(path) << "\n";
    err_.flush();
  }

  bool AnyFailed() const { return !failed_.empty(); }

  // Scripts get a name's exact bytes; a terminal never gets its control
  // characters (a name may hold an escape sequence).
  std::string Shown(const std::string& path) const { return outIsTerminal_ ? EscapeForDisplay(path) : path; }

  // The progress line goes before anything else is printed, so that no
  // line runs into it where stdout and stderr share the terminal.
  void ClearProgress() {
    if (!shown_) return;
    err_ << "\r\x1b[K" << std::flush;
    shown_ = false;
  }

  const CliOptions& options_;
  std::ostream& out_;
  std::ostream& err_;
  std::size_t total_;
  bool outIsTerminal_;
  bool progress_ = false;
  bool summary_ = false;
  bool shown_ = false;
  std::size_t files_ = 0;
  std::size_t unchanged_ = 0;  // of files_: done, with nothing to change
  std::size_t passedOver_ = 0;  // parts of folders left out
  std::vector<std::pair<std::string, std::size_t>> passedByKind_;  // in the order first met
  std::size_t nothingToRestore_ = 0;  // restores that found the file already there
  std::size_t occurrences_ = 0;
  std::size_t converted_ = 0;
  std::vector<std::string> failed_;
  std::vector<std::string> pairFinds_;  // with a table: each pair's text to find, as typed
};

// The run's body; failures of a file are reported and counted, and any
// other failure (the output's own, memory) is raised to RunCli.
int RunChecked(std::span<const std::string> args, std::ostream& out, std::ostream& err, const CliTerminal& terminal,
               SystemCalls& sys, std::optional<Report>& report) {
  CliOptions options;
  std::optional<AnsiCodePage> page;
  RunSettings settings;
  std::vector<std::string> pairFinds;
  try {
    options = ParseArguments(args);
    if (options.help) {
      errno = 0;
      out << kUsage << "\n" << kHelp;
      CheckOutput(out);
      return CliExitDone;
    }
    if (options.version) {
      errno = 0;
      out << "quennow-cli " << QUENNOW_VERSION << "\n";
      CheckOutput(out);
      return CliExitDone;
    }
    if (options.files.empty() && options.filesFrom.empty()) throw UsageError{"no FILE given"};
    if (options.restore && (!options.finds.empty() || !options.replaces.empty() || !options.pairFiles.empty() ||
                            options.format != ExportFormat::ExportKeep)) {
      throw UsageError{"--restore takes no text to find or replace and no export format"};
    }
    const auto readsInput = [](const std::vector<std::string>& lists) {
      return std::find(lists.begin(), lists.end(), "-") != lists.end();
    };
    if (readsInput(options.pairFiles) && readsInput(options.filesFrom)) {
      throw UsageError{"standard input can give the pairs or the list of files, not both"};
    }
    if (!options.recursive && (!options.includes.empty() || !options.excludes.empty())) {
      throw UsageError{"--include and --exclude choose files in folders: they need -R"};
    }
    if (!options.recursive && (options.hidden || options.noIgnore)) {
      throw UsageError{"--hidden and --no-ignore choose files in folders: they need -R"};
    }
    try {
      page = AnsiCodePage::Open(options.codePage);
    } catch (const Failure&) {
      throw UsageError{UserMessageOf(std::current_exception())};
    }
    // Both texts are checked before any file is touched.
    pairFinds = SetPairs(options, *page, terminal.in, settings);
    settings.format = options.format;
    settings.unmarked = options.unmarkedCodepage ? UnmarkedFiles::CodePage : UnmarkedFiles::Detect;
    settings.durable = options.sync;

  } catch (const UsageError&) {
    err << "quennow-cli: " << UserMessageOf(std::current_exception()) << "\n"
        << kUsage << "Try 'quennow-cli --help' for more information.\n";
    return CliExitUsage;
  }

  const auto started = std::chrono::steady_clock::now();
  std::vector<std::string> listed;
  for (const std::string& list : options.filesFrom) {
    std::vector<std::string> names = NamesInList(list, options.nulNames, terminal.in, options.codePage, sys);
    listed.insert(listed.end(), std::make_move_iterator(names.begin()), std::make_move_iterator(names.end()));
  }
#ifdef _WIN32
  constexpr bool kIgnoreCase = true;
#else
  constexpr bool kIgnoreCase = false;
#endif
  PathPatterns includes(options.includes, kIgnoreCase);
  PathPatterns excludes(options.excludes, kIgnoreCase);
  std::vector<PassedOverPart> passed;
  std::vector<RunFile> files = FilesOfRun(options, listed, includes, excludes, passed, sys);
  // Files named are read as text unless they are in a binary format; files
  // a folder run finds are passed over also for a NUL byte.
  if (!options.binary) {
    auto walked = std::make_shared<std::unordered_set<std::string>>();
    for (const RunFile& file : files) {
      if (file.walked) walked->insert(file.path);
    }
    settings.binary = [walked](const std::string& path) {
      return walked->contains(path) ? BinaryFiles::RefuseWithNulBytes : BinaryFiles::RefuseSignatures;
    };
  }
  // A pattern that chose nothing is likely mistyped: said, not refused.
  for (const std::string& pattern : includes.Unmatched()) {
    err << "quennow-cli: --include " << EscapeForDisplay(pattern) << " matched no file\n";
  }
  for (const std::string& pattern : excludes.Unmatched()) {
    err << "quennow-cli: --exclude " << EscapeForDisplay(pattern) << " matched no file\n";
  }
  // The files of a restore, so that one file's first backup is never taken
  // for a later one of another ("app.log.2.bak" for "app.log").
  std::set<std::string> restoring;
  RestoreSettings restoreSettings;
  if (options.restore) {
    for (const RunFile& file : files) restoring.insert(file.path);
    restoreSettings.durable = options.sync;
    restoreSettings.restoredToo = [&](const std::string& path) { return restoring.contains(path); };
  }
  if (options.restore && options.recursive) {
    // Under -R, a file found without a backup was never run on: nothing to undo.
    std::erase_if(files, [&](const RunFile& file) {
      return file.walked && file.failure.empty() && !HasBackup(file.path, sys, restoreSettings);
    });
    if (!options.quiet) {
      err << "quennow-cli: " << files.size() << (files.size() == 1 ? " file" : " files") << " to restore\n";
    }
  }
  report.emplace(options, out, err, terminal, files.size(), std::move(pairFinds));
  for (const PassedOverPart& part : passed) report->PassedOver(part.path, part.reason, part.kind);
  if (!options.keepGoing && !options.dryRun) {
    // A folder that cannot be walked whole ends the run before any file is
    // touched; a preview touches none and reports each in its place.
    for (const RunFile& file : files) {
      if (file.failure.empty()) continue;
      report->Failed(file.path, file.failure);
      report->Finish(std::chrono::steady_clock::now() - started);
      return CliExitFailure;
    }
  }
  if (options.restore) {
    for (std::size_t i = 0; i < files.size(); ++i) {
      const std::string& path = files[i].path;
      report->Starting(i, path);
      if (!files[i].failure.empty()) {
        report->Failed(path, files[i].failure);
        continue;
      }
      RestoreOutcome outcome;
      try {
        outcome = options.dryRun ? RequireBackup(path, sys, restoreSettings) : RestoreBackup(path, sys, restoreSettings);
      } catch (const std::exception&) {
        report->Failed(path, UserMessageOf(std::current_exception()));
        if (options.keepGoing) continue;
        report->Finish(std::chrono::steady_clock::now() - started);
        return CliExitFailure;
      }
      if (!outcome.restored) {
        report->NothingToRestore(path, outcome.message);
        continue;
      }
      report->Restored(path);
    }
  } else {
    // The files to run on, and the row of each; the parts of folders that
    // could not be walked (under --keep-going) are reported in their places.
    std::vector<std::string> paths;
    std::vector<std::size_t> rowOf;
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (!files[i].failure.empty()) continue;
      paths.push_back(files[i].path);
      rowOf.push_back(i);
    }
    std::size_t reported = 0;  // rows before this one are reported
    const auto reportWalkFailuresBefore = [&](std::size_t row) {
      for (; reported < row; ++reported) {
        report->Starting(reported, files[reported].path);
        report->Failed(files[reported].path, files[reported].failure);
      }
    };
    // Files are staged on several threads but put in place and reported in
    // list order, here; a failure stops the run at its row.
    bool stopped = false;
    if (!paths.empty()) {
      reportWalkFailuresBefore(rowOf[0]);
      report->Starting(rowOf[0], paths[0]);
    }
    RunFilesInOrder(
        *page, paths, settings, options.dryRun ? RunMode::Preview : RunMode::Convert,
        options.jobs == 0 ? DefaultJobs() : options.jobs,
        [&](std::size_t i, const RowResult& result) {
          const std::optional<std::string> notText =
              files[rowOf[i]].walked ? NotTextOf(result.failure) : std::nullopt;
          if (notText) {
            report->PassedOver(paths[i], "not text: " + *notText, "not text");
          } else if (result.failure) {
            report->Failed(paths[i], UserMessageOf(result.failure) + BinaryHint(result.failure));
            stopped = !options.keepGoing;
          } else {
            report->Done(paths[i], result.outcome);
          }
          reported = rowOf[i] + 1;
          if (!stopped && i + 1 < paths.size()) {
            reportWalkFailuresBefore(rowOf[i + 1]);
            report->Starting(rowOf[i + 1], paths[i + 1]);
          }
          return !stopped;
        },
        sys);
    if (stopped) {
      report->Finish(std::chrono::steady_clock::now() - started);
      return CliExitFailure;
    }
    reportWalkFailuresBefore(files.size());
  }
  report->Finish(std::chrono::steady_clock::now() - started);
  if (report->AnyFailed()) return CliExitFailure;
  if (!options.json && !options.restore && !options.dryRun && !options.quiet) {
    errno = 0;
    out << "已转换替换完毕\n";
    CheckOutput(out);
  }
  return CliExitDone;
}

}  // namespace

int RunCli(std::span<const std::string> args, std::ostream& out, std::ostream& err, const CliTerminal& terminal,
           SystemCalls& sys) {
  std::optional<Report> report;
  try {
    return RunChecked(args, out, err, terminal, sys, report);
  } catch (...) {
    // The lines of the files done go out before the failure's message.
    out.flush();
    if (report) report->ClearProgress();
    err << "quennow-cli: " << UserMessageOf(std::current_exception()) << "\n";
    err.flush();
    return CliExitFailure;
  }
}

}  // namespace quennow
