#pragma once
// FILE arguments with "*" or "?" in their last part stand for the names that
// match, as in every Windows program: cmd hands patterns over as typed. On
// Linux the shell has expanded them already and a FILE is taken as given.

#include <string>
#include <vector>

namespace quennow {

#ifdef _WIN32
// Each FILE as given, or for a pattern the files that match it (folders too
// when `withFolders`), each as the pattern's folder part followed by the
// name, in the names' ordinal order. A pattern that matches nothing stays as
// it is, so that the run reports it as the file it cannot find.
std::vector<std::string> ExpandWildcards(const std::vector<std::string>& files, bool withFolders);
// Whether a FILE after ExpandWildcards is a pattern that matched nothing: no
// Windows name holds "*" or "?".
bool IsUnmatchedPattern(const std::string& file);
#else
inline const std::vector<std::string>& ExpandWildcards(const std::vector<std::string>& files, bool) { return files; }
inline bool IsUnmatchedPattern(const std::string&) { return false; }
#endif

}  // namespace quennow
