#pragma once
// The ignore rules of a git work tree (".gitignore" at every level,
// ".git/info/exclude", the user's excludes file), read and applied as git
// applies them, so that a folder run leaves out what git leaves out.
//
// A path here is relative to the top of the walk, with "/" between names,
// whatever the platform.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quennow {

// One ignore file's patterns.
class IgnoreList {
 public:
  // `text` is the file's content; `base` the folder it stands in, relative
  // to the top ("" for the top itself, and for lists that apply from the
  // top: the exclude files). `ignoreCase` as git's core.ignorecase (true on
  // Windows).
  IgnoreList(std::string_view text, std::string base, bool ignoreCase);

  enum class Verdict { NoMatch, Ignored, Included };
  // What the list says of `path`: its last pattern that matches decides
  // (a "!" pattern includes again); NoMatch when none does.
  Verdict Match(std::string_view path, bool isFolder) const;

  bool Empty() const { return patterns_.empty(); }
  const std::string& Base() const { return base_; }

 private:
  struct Token {
    enum Kind : unsigned char { Literal, AnyOne, Class, Star, Everything, Folders };
    explicit Token(Kind k, char c = 0) : kind(k), literal(c) {}
    Kind kind;
    char literal;
    bool negated = false;          // a class: "[!...]"
    std::vector<bool> members;     // a class: which of the 256 bytes it holds
  };
  struct Pattern {
    std::vector<Token> tokens;
    bool negated = false;     // "!pattern"
    bool folderOnly = false;  // "pattern/"
    bool anywhere = false;    // no "/" inside: matched against the last name only
    bool broken = false;      // an unclosed "[": matches nothing, as in git
  };

  static Pattern Parse(std::string_view line, bool ignoreCase);
  bool Matches(const Pattern& pattern, std::string_view text) const;

  std::string base_;
  bool ignoreCase_;
  std::vector<Pattern> patterns_;
};

// The lists that apply where a walk stands: the exclude files of the work
// tree and of the user (weakest), then each folder's ".gitignore" from the
// top down (the deepest strongest). A walk pushes a folder's list as it goes
// in and pops it as it leaves.
class IgnoreRules {
 public:
  // Lists that hold everywhere below the top, weakest first.
  void AddGlobal(IgnoreList list) { globals_.push_back(std::move(list)); }
  void Push(IgnoreList list) { folders_.push_back(std::move(list)); }
  void Pop() { folders_.pop_back(); }

  // Whether `path` is ignored. A walk never asks about what lies inside an
  // ignored folder: git does not look there, and neither may a "!" pattern.
  bool Ignored(std::string_view path, bool isFolder) const;

 private:
  std::vector<IgnoreList> globals_;
  std::vector<IgnoreList> folders_;
};

}  // namespace quennow
