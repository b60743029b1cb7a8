#pragma once
// The table of pairs a run replaces at once, as the user gives it: a file of
// `find<TAB>replace` lines (--pairs), or -f/-r options given several times.

#include <iosfwd>
#include <string>
#include <vector>

#include "SystemCalls.h"

namespace quennow {

// One pair in UTF-8, as typed, and where it was given, for the messages
// that refuse it ("pairs.tsv line 3", "-f number 2").
struct TypedPair {
  std::string find;
  std::string replace;
  std::string origin;
};

// The pairs of the file at `path` ("-": `in`, the standard input), in their
// order. A line is the text to find, a tab, and its replacement; empty
// lines and lines beginning with "#" are left out; "\t", "\n", "\\" stand
// for a tab, a line end and a backslash, and "\#" for a "#" that begins a
// text. A UTF-8 mark at the start and a CR at a line's end are dropped.
// Throws UsageError naming the line for a line without exactly one tab or
// with an unknown escape, and when the file cannot be read.
std::vector<TypedPair> PairsInFile(const std::string& path, std::istream* in, SystemCalls& sys = SystemCalls::Real());

// A text of a pair shown in a message or a report: what would need an
// escape in the file gets it, and the rest is shown as names are
// (EscapeForDisplay).
std::string ShownPairText(const std::string& text);

}  // namespace quennow
