#pragma once
// --include and --exclude: patterns of ignore-file form (IgnorePatterns.h)
// matched against a walked file's path below the folder named, with
// "{a,b}" alternatives: "*.txt" matches a name at any depth, "build/" a
// folder of that name and everything in it, "src/**/*.txt" from the folder
// named, "*.{txt,md}" either. Case is ignored on Windows.

#include <string>
#include <string_view>
#include <vector>

#include "IgnorePatterns.h"

namespace quennow {

// "{a,b}" alternatives spelled out: "*.{txt,md}" is "*.txt" and "*.md"; a
// brace without its partner, or a "\{", stands for itself.
std::vector<std::string> BraceAlternatives(std::string_view pattern);

class PathPatterns {
 public:
  PathPatterns(const std::vector<std::string>& patterns, bool ignoreCase);

  bool Empty() const { return given_.empty(); }
  // Whether `relative` (below the folder named, "/" between names) or one
  // of the folders on its way matches a pattern; notes the patterns that did.
  bool Matches(std::string_view relative);
  // The patterns, as given, that no path has matched so far.
  std::vector<std::string> Unmatched() const;

 private:
  struct Given {
    std::string text;
    std::vector<IgnoreList> alternatives;
    bool matched = false;
  };
  std::vector<Given> given_;
};

}  // namespace quennow
