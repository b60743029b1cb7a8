/*
 * Spells each pattern's brace alternatives out into one IgnoreList apiece, then tests relative
 * paths against those lists. The constructor does the spelling once, so Matches only walks ready
 * lists. Matches also marks each pattern that has matched, and Unmatched reads those marks, so its
 * answer means something only after the walked paths have gone through Matches.
 */
#include "PathPatterns.h"

namespace quennow {
namespace {

// Where the "}" partnering the "{" at `open` is, or npos; nested braces
// count, escaped ones do not.
std::size_t ClosingBrace(std::string_view pattern, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < pattern.size(); ++i) {
    if (pattern[i] == '\\') {
      ++i;
    } else if (pattern[i] == '{') {
      ++depth;
    } else if (pattern[i] == '}' && --depth == 0) {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

// Expands the first group that has two or more choices and calls itself on each result, which
// takes care of later and nested groups: "{a,b}{c,d}" becomes "a{c,d}" and "b{c,d}", then ac, ad,
// bc, bd. Backslashes are copied through, not removed.
std::vector<std::string> BraceAlternatives(std::string_view pattern) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '\\') {
      ++i;
      continue;
    }
    if (pattern[i] != '{') continue;
    const std::size_t close = ClosingBrace(pattern, i);
    if (close == std::string_view::npos) break;
    // The choices between the braces, split at the commas of this level.
    std::vector<std::string_view> choices;
    std::size_t start = i + 1;
    int depth = 0;
    for (std::size_t j = i + 1; j < close; ++j) {
      if (pattern[j] == '\\') {
        ++j;
      } else if (pattern[j] == '{') {
        ++depth;
      } else if (pattern[j] == '}') {
        --depth;
      } else if (pattern[j] == ',' && depth == 0) {
        choices.push_back(pattern.substr(start, j - start));
        start = j + 1;
      }
    }
    // The text after the last comma is a choice too, even when empty: "a{b,}" gives "ab" and "a".
    choices.push_back(pattern.substr(start, close - start));
    // The scan resumes just inside this brace, so a nested group still expands: "{a{b,c}}" gives
    // "{ab}" and "{ac}".
    if (choices.size() < 2) continue;  // "{a}" stands for itself
    std::vector<std::string> all;
    for (const std::string_view choice : choices) {
      const std::string spelled =
          std::string(pattern.substr(0, i)) + std::string(choice) + std::string(pattern.substr(close + 1));
      for (std::string& alternative : BraceAlternatives(spelled)) all.push_back(std::move(alternative));
    }
    return all;
  }
  return {std::string(pattern)};
}

PathPatterns::PathPatterns(const std::vector<std::string>& patterns, bool ignoreCase) {
  for (const std::string& pattern : patterns) {
    Given given{pattern, {}, false};
    // All alternatives sit under one Given, so a match by one of them marks the whole pattern as
    // used.
    for (const std::string& alternative : BraceAlternatives(pattern)) {
      given.alternatives.emplace_back(alternative, "", ignoreCase);
    }
    given_.push_back(std::move(given));
  }
}

bool PathPatterns::Matches(std::string_view relative) {
  bool any = false;
  // There is no early return after a match: the remaining patterns must still be tried, or
  // Unmatched would list some that did match.
  for (Given& given : given_) {
    for (const IgnoreList& list : given.alternatives) {
      bool matched = list.Match(relative, false) == IgnoreList::Verdict::Ignored;
      // A folder on the way ("build/" for build/a/b.txt).
      for (std::size_t slash = relative.find('/'); !matched && slash != std::string_view::npos;
           slash = relative.find('/', slash + 1)) {
        // For "a/b/c.txt" this tries "a" and then "a/b", each as a folder.
        matched = list.Match(relative.substr(0, slash), true) == IgnoreList::Verdict::Ignored;
      }
      if (matched) {
        given.matched = true;
        any = true;
        // Leaves only this pattern's alternatives; the next pattern is still tested.
        break;
      }
    }
  }
  return any;
}

std::vector<std::string> PathPatterns::Unmatched() const {
  std::vector<std::string> unmatched;
  for (const Given& given : given_) {
    if (!given.matched) unmatched.push_back(given.text);
  }
  return unmatched;
}

}  // namespace quennow
