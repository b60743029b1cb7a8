#pragma once
// Names of files to run on, read from a list (--files-from): one a line, or
// each ended by a NUL byte as `find -print0` writes them (-0).

#include <iosfwd>
#include <string>
#include <vector>

#include "SystemCalls.h"

namespace quennow {

// The names in the list at `path` ("-": `in`, the standard input), in their
// order, empty ones left out. On POSIX systems a name is its bytes as they
// stand; on Windows a list in the ANSI code page (what `dir /b` writes) is
// read as such, and a UTF-8 one (its mark dropped) as it is, and a line's
// CR goes. Throws Failure("Cannot open file "<full path>". <reason>") when
// the list cannot be read.
std::vector<std::string> NamesInList(const std::string& path, bool nulSeparated, std::istream* in, int codePage,
                                     SystemCalls& sys = SystemCalls::Real());

}  // namespace quennow
