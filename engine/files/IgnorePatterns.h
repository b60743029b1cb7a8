#pragma once
// The ignore rules of a git work tree (".gitignore" at every level,
// ".git/info/exclude", the user's excludes file), read and applied as git
// applies them, so that a folder run leaves out what git leaves out.
//
// A path here is relative to the top of the walk, with "/" between names,
// whatever the platform.

#include <bitset>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quennow {

// One ignore file's patterns.
class IgnoreList {
 public:
  // `text` is the file's content; `base` the folder it stands in, relative
  // to the top ("" for the top itself, and for lists that apply from the
  // top: the exclude files). `ignoreCase` as git's core.ignorecase (true on
  // Windows).
  // `source` names the file, for telling a user what left a path out.
  IgnoreList(std::string_view text, std::string base, bool ignoreCase, std::string source = {});

  enum class Verdict { NoMatch, Ignored, Included };
  // What the list says of `path`: its last pattern that matches decides
  // (a "!" pattern includes again); NoMatch when none does.
  Verdict Match(std::string_view path, bool isFolder) const;

  bool Empty() const { return patterns_.empty(); }
  const std::string& Base() const { return base_; }
  const std::string& Source() const { return source_; }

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
    // The literal bytes every match starts and ends with (folded to lower
    // case when case is ignored): most paths are told apart by these alone.
    std::string head;
    std::string tail;
  };

  static Pattern Parse(std::string_view line, bool ignoreCase);
  bool Matches(const Pattern& pattern, std::string_view text) const;
  // Files the pattern by its kind, for Match's quick lookups.
  void Index(std::size_t i);
  // The number of the last pattern that matches (`below`: the path below
  // the list's folder; `name`: its last name), or -1 when none does.
  std::ptrdiff_t LastMatch(std::string_view below, std::string_view name, bool isFolder) const;

  std::string base_;
  bool ignoreCase_;
  std::string source_;
  std::vector<Pattern> patterns_;
  // Most lines of real ignore files are a plain name ("node_modules/",
  // ".DS_Store") or "*" and a literal ending ("*.o", "*~"), matched at any
  // depth: those are looked up by the name's own bytes instead of tried one
  // by one, and most names are told apart by their first or last byte
  // alone. Each list of patterns is in the order of the lines.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };
  struct Ending {
    std::string text;
    std::vector<std::size_t> patterns;
  };
  std::unordered_map<std::string, std::vector<std::size_t>, TextHash, std::equal_to<>> byName_;
  std::bitset<256> nameFirstBytes_;
  std::vector<Ending> endings_;
  std::bitset<256> endingLastBytes_;
  std::vector<std::size_t> others_;  // every other pattern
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
  bool Ignored(std::string_view path, bool isFolder) const { return IgnoredBy(path, isFolder) != nullptr; }
  // The list that ignores `path`, or nullptr when it is not ignored.
  const IgnoreList* IgnoredBy(std::string_view path, bool isFolder) const;
  bool Empty() const { return globals_.empty() && folders_.empty(); }

 private:
  std::vector<IgnoreList> globals_;
  std::vector<IgnoreList> folders_;
};

}  // namespace quennow
