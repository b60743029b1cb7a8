#pragma once
// The command line of quennow-cli, parsed.

#include <span>
#include <string>
#include <vector>

#include "ByteText.h"
#include "Failure.h"
#include "TextEncoding.h"

namespace quennow {

// A command line that cannot be run: exit status 2 and the usage hint. Its
// message is one line for the user, shown as every failure is (UserMessageOf).
class UsageError : public Failure {
 public:
  using Failure::Failure;
};

struct CliOptions {
  std::vector<std::string> finds;     // -f, UTF-8 as typed, in order
  std::vector<std::string> replaces;  // -r, UTF-8 as typed, in order: the i-th is the i-th -f's
  std::vector<std::string> pairFiles;  // tables of pairs (--pairs; "-": standard input)
  ExportFormat format = ExportFormat::ExportKeep;
  int codePage = 936;
  unsigned jobs = 0;  // files staged at once; 0: one per processor
  std::vector<std::string> files;     // as given, byte for byte
  std::vector<std::string> filesFrom;  // lists of more files (--files-from; "-": standard input)
  std::vector<std::string> includes;  // name patterns a folder's file must match (one of them)
  std::vector<std::string> excludes;  // name patterns that leave a folder's file out
  bool unmarkedCodepage = false;  // files without a mark are code-page text, whatever they hold
  bool recursive = false;  // folders among the files are walked
  bool nulNames = false;   // the lists' names each end in a NUL byte, not a newline
  bool binary = false;     // files that are not text are taken as text all the same
  bool hidden = false;     // folder runs take hidden files and folders too
  bool noIgnore = false;   // folder runs take what git's ignore files leave out, and version-control folders
  bool dryRun = false;     // say what would happen; touch nothing
  bool json = false;       // one JSON object per file on stdout
  bool keepGoing = false;  // a failed file does not end the run
  bool restore = false;    // put each file's newest backup back
  bool sync = false;       // each new file reaches the disk before it takes its name
  bool quiet = false;      // no progress line, no summary
  bool verbose = false;    // per-file counts on stderr
  bool summary = false;    // the summary even when stderr is no terminal
  bool help = false;
  bool version = false;
};

// Throws UsageError. Short options take their value attached or as the next
// argument (-fTEXT, -f TEXT); long ones with "=" or as the next argument.
// After "--", and for any argument not starting with "-" (or "-" alone),
// everything is a FILE.
CliOptions ParseArguments(std::span<const std::string> args);

// keep, gbk, cp936, 936, utf8, utf-8, in any case.
ExportFormat ParseFormat(const std::string& value);

}  // namespace quennow
