#include "IgnorePatterns.h"

#include <cctype>
#include <cstring>

namespace quennow {
namespace {

unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }
unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

// The bytes of a "[:name:]" class; false for a name git does not know.
bool AddNamedClass(std::string_view name, std::vector<bool>& members) {
  int (*test)(int) = nullptr;
  if (name == "alnum") test = isalnum;
  else if (name == "alpha") test = isalpha;
  else if (name == "blank") test = isblank;
  else if (name == "cntrl") test = iscntrl;
  else if (name == "digit") test = isdigit;
  else if (name == "graph") test = isgraph;
  else if (name == "lower") test = islower;
  else if (name == "print") test = isprint;
  else if (name == "punct") test = ispunct;
  else if (name == "space") test = isspace;
  else if (name == "upper") test = isupper;
  else if (name == "xdigit") test = isxdigit;
  if (test == nullptr) return false;
  for (int c = 0; c < 128; ++c) {
    if (test(c)) members[static_cast<std::size_t>(c)] = true;
  }
  return true;
}

// The end of a line's pattern: trailing spaces go, unless a backslash
// keeps the one after it.
std::size_t TrimmedEnd(std::string_view line) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      ++i;
      end = i + 1;
    } else if (line[i] != ' ') {
      end = i + 1;
    }
  }
  return end;
}

}  // namespace

IgnoreList::IgnoreList(std::string_view text, std::string base, bool ignoreCase)
    : base_(std::move(base)), ignoreCase_(ignoreCase) {
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    line = line.substr(0, TrimmedEnd(line));
    if (line.empty() || line[0] == '#') continue;
    Pattern pattern = Parse(line, ignoreCase);
    if (!pattern.tokens.empty() || pattern.broken) patterns_.push_back(std::move(pattern));
  }
}

IgnoreList::Pattern IgnoreList::Parse(std::string_view line, bool ignoreCase) {
  Pattern pattern;
  if (line[0] == '!') {
    pattern.negated = true;
    line.remove_prefix(1);
  }
  if (!line.empty() && line.back() == '/') {
    pattern.folderOnly = true;
    line.remove_suffix(1);
  }
  if (line.empty()) return pattern;
  pattern.anywhere = line.find('/') == std::string_view::npos;
  if (line[0] == '/') line.remove_prefix(1);
  std::vector<Token>& tokens = pattern.tokens;
  for (std::size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (c == '\\') {
      if (i + 1 == line.size()) {
        pattern.broken = true;  // nothing left to stand for
        return pattern;
      }
      tokens.emplace_back(Token::Literal, line[i + 1]);
      i += 2;
    } else if (c == '?') {
      tokens.emplace_back(Token::AnyOne);
      ++i;
    } else if (c == '*') {
      std::size_t run = i;
      while (run < line.size() && line[run] == '*') ++run;
      // "**" stands for any number of folders only between slashes or at
      // an end; elsewhere it is an ordinary "*".
      const bool wide = run - i >= 2 && (i == 0 || line[i - 1] == '/') && (run == line.size() || line[run] == '/');
      if (wide && run == line.size()) {
        tokens.emplace_back(Token::Everything);
        i = run;
      } else if (wide) {
        tokens.emplace_back(Token::Folders);  // "**/": none or more whole folders
        i = run + 1;
      } else {
        tokens.emplace_back(Token::Star);
        i = run;
      }
    } else if (c == '[') {
      Token set(Token::Class);
      set.members.assign(256, false);
      std::size_t j = i + 1;
      if (j < line.size() && (line[j] == '!' || line[j] == '^')) {
        set.negated = true;
        ++j;
      }
      bool closed = false;
      for (bool first = true; j < line.size(); first = false) {
        unsigned char from = static_cast<unsigned char>(line[j]);
        if (line[j] == ']' && !first) {
          closed = true;
          ++j;
          break;
        }
        if (line[j] == '[' && j + 1 < line.size() && line[j + 1] == ':') {
          const std::size_t close = line.find(":]", j + 2);
          if (close != std::string_view::npos && AddNamedClass(line.substr(j + 2, close - j - 2), set.members)) {
            j = close + 2;
            continue;
          }
        }
        if (line[j] == '\\' && j + 1 < line.size()) from = static_cast<unsigned char>(line[++j]);
        ++j;
        unsigned char to = from;
        if (j + 1 < line.size() && line[j] == '-' && line[j + 1] != ']') {
          j += 1;
          if (line[j] == '\\' && j + 1 < line.size()) ++j;
          to = static_cast<unsigned char>(line[j]);
          ++j;
        }
        for (unsigned c2 = from; c2 <= to; ++c2) set.members[c2] = true;
      }
      if (!closed) {
        pattern.broken = true;
        return pattern;
      }
      if (ignoreCase) {
        for (unsigned c2 = 0; c2 < 256; ++c2) {
          if (set.members[c2]) {
            set.members[Lower(static_cast<unsigned char>(c2))] = true;
            set.members[Upper(static_cast<unsigned char>(c2))] = true;
          }
        }
      }
      tokens.push_back(std::move(set));
      i = j;
    } else {
      tokens.emplace_back(Token::Literal, c);
      ++i;
    }
  }
  return pattern;
}

bool IgnoreList::Matches(const Pattern& pattern, std::string_view text) const {
  if (pattern.broken) return false;
  const std::vector<Token>& tokens = pattern.tokens;
  const std::size_t p = tokens.size();
  const std::size_t t = text.size();
  // matched[j]: the tokens from i on match text from j on, for the token i
  // being worked out; next[j] the same for token i + 1. Paths are short:
  // tokens times bytes, with no backtracking to blow up.
  std::vector<char> next(t + 1, 0);
  std::vector<char> matched(t + 1, 0);
  next[t] = 1;
  for (std::size_t i = p; i-- > 0;) {
    const Token& token = tokens[i];
    bool folderAhead = false;  // Folders: a "/" at or after j with the rest matching behind it
    for (std::size_t j = t + 1; j-- > 0;) {
      const bool more = j < t;
      const unsigned char c = more ? static_cast<unsigned char>(text[j]) : 0;
      bool m = false;
      switch (token.kind) {
        case Token::Literal: {
          const unsigned char l = static_cast<unsigned char>(token.literal);
          m = more && (c == l || (ignoreCase_ && Lower(c) == Lower(l))) && next[j + 1];
          break;
        }
        case Token::AnyOne:
          m = more && c != '/' && next[j + 1];
          break;
        case Token::Class:
          m = more && c != '/' && token.members[c] != token.negated && next[j + 1];
          break;
        case Token::Star:
          m = next[j] || (more && c != '/' && matched[j + 1]);
          break;
        case Token::Everything:
          m = next[j] || (more && matched[j + 1]);
          break;
        case Token::Folders:
          if (more && c == '/' && next[j + 1]) folderAhead = true;
          m = next[j] || folderAhead;
          break;
      }
      matched[j] = m ? 1 : 0;
    }
    next.swap(matched);
  }
  return next[0] != 0;
}

IgnoreList::Verdict IgnoreList::Match(std::string_view path, bool isFolder) const {
  std::string_view below = path;
  if (!base_.empty()) {
    if (path.size() <= base_.size() || path.compare(0, base_.size(), base_) != 0 || path[base_.size()] != '/') {
      return Verdict::NoMatch;
    }
    below = path.substr(base_.size() + 1);
  }
  const std::size_t slash = below.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? below : below.substr(slash + 1);
  for (auto it = patterns_.rbegin(); it != patterns_.rend(); ++it) {
    if (it->folderOnly && !isFolder) continue;
    if (Matches(*it, it->anywhere ? name : below)) return it->negated ? Verdict::Included : Verdict::Ignored;
  }
  return Verdict::NoMatch;
}

bool IgnoreRules::Ignored(std::string_view path, bool isFolder) const {
  for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) {
    const IgnoreList::Verdict verdict = it->Match(path, isFolder);
    if (verdict != IgnoreList::Verdict::NoMatch) return verdict == IgnoreList::Verdict::Ignored;
  }
  for (auto it = globals_.rbegin(); it != globals_.rend(); ++it) {
    const IgnoreList::Verdict verdict = it->Match(path, isFolder);
    if (verdict != IgnoreList::Verdict::NoMatch) return verdict == IgnoreList::Verdict::Ignored;
  }
  return false;
}

}  // namespace quennow
