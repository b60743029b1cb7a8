#include "IgnorePatterns.h"

#include <algorithm>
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

IgnoreList::IgnoreList(std::string_view text, std::string base, bool ignoreCase, std::string source)
    : base_(std::move(base)), ignoreCase_(ignoreCase), source_(std::move(source)) {
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    line = line.substr(0, TrimmedEnd(line));
    if (line.empty() || line[0] == '#') continue;
    Pattern pattern = Parse(line, ignoreCase);
    if (!pattern.tokens.empty() || pattern.broken) {
      patterns_.push_back(std::move(pattern));
      Index(patterns_.size() - 1);
    }
  }
}

void IgnoreList::Index(std::size_t i) {
  const Pattern& pattern = patterns_[i];
  if (pattern.broken) return;  // matches nothing
  const std::vector<Token>& tokens = pattern.tokens;
  const std::size_t literals = pattern.tail.size();  // the literal tokens at the end
  if (pattern.anywhere && literals == tokens.size()) {
    byName_[pattern.tail].push_back(i);
    nameFirstBytes_.set(static_cast<unsigned char>(pattern.tail[0]));
  } else if (pattern.anywhere && tokens[0].kind == Token::Star && literals > 0 && literals + 1 == tokens.size()) {
    auto ending = std::find_if(endings_.begin(), endings_.end(), [&](const Ending& e) { return e.text == pattern.tail; });
    if (ending == endings_.end()) ending = endings_.insert(endings_.end(), Ending{pattern.tail, {}});
    ending->patterns.push_back(i);
    endingLastBytes_.set(static_cast<unsigned char>(pattern.tail.back()));
  } else {
    others_.push_back(i);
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
  const auto literal = [&](const Token& token) {
    return static_cast<char>(ignoreCase ? Lower(static_cast<unsigned char>(token.literal)) : token.literal);
  };
  for (std::size_t i = 0; i < tokens.size() && tokens[i].kind == Token::Literal; ++i) {
    pattern.head += literal(tokens[i]);
  }
  for (std::size_t i = tokens.size(); i > 0 && tokens[i - 1].kind == Token::Literal; --i) {
    pattern.tail.insert(pattern.tail.begin(), literal(tokens[i - 1]));
  }
  return pattern;
}

bool IgnoreList::Matches(const Pattern& pattern, std::string_view text) const {
  if (pattern.broken) return false;
  const std::vector<Token>& tokens = pattern.tokens;
  const std::size_t p = tokens.size();
  const std::size_t t = text.size();
  if (t < pattern.head.size() || t < pattern.tail.size()) return false;
  const auto sameBytes = [&](std::string_view part, std::string_view literal) {
    for (std::size_t i = 0; i < part.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(part[i]);
      if ((ignoreCase_ ? Lower(c) : c) != static_cast<unsigned char>(literal[i])) return false;
    }
    return true;
  };
  if (!sameBytes(text.substr(0, pattern.head.size()), pattern.head)) return false;
  if (!sameBytes(text.substr(t - pattern.tail.size()), pattern.tail)) return false;
  if (pattern.tail.size() == p) return t == p;  // all literal
  if (const Token& last = tokens.back(); last.kind == Token::Class && t > 0) {
    // "*.[oa]": the last byte alone tells most paths apart.
    const unsigned char c = static_cast<unsigned char>(text.back());
    if (c == '/' || last.members[c] == last.negated) return false;
  }
  // matched[j]: the tokens from i on match text from j on, for the token i
  // being worked out; next[j] the same for token i + 1. Paths are short:
  // tokens times bytes, with no backtracking to blow up. The rows are
  // kept from one call to the next: a walk asks this for every path.
  thread_local std::vector<char> next;
  thread_local std::vector<char> matched;
  next.assign(t + 1, 0);
  matched.assign(t + 1, 0);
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
  const std::ptrdiff_t last = LastMatch(below, name, isFolder);
  if (last < 0) return Verdict::NoMatch;
  return patterns_[static_cast<std::size_t>(last)].negated ? Verdict::Included : Verdict::Ignored;
}

std::ptrdiff_t IgnoreList::LastMatch(std::string_view below, std::string_view name, bool isFolder) const {
  std::ptrdiff_t last = -1;
  const auto takeFirstFitting = [&](const std::vector<std::size_t>& found) {
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
      if (static_cast<std::ptrdiff_t>(*it) <= last) return;
      if (patterns_[*it].folderOnly && !isFolder) continue;
      last = static_cast<std::ptrdiff_t>(*it);
      return;
    }
  };
  std::string folded;
  if (ignoreCase_ && (!byName_.empty() || !endings_.empty())) {
    folded.assign(name);
    for (char& c : folded) c = static_cast<char>(Lower(static_cast<unsigned char>(c)));
    name = folded;
  }
  if (!name.empty() && nameFirstBytes_.test(static_cast<unsigned char>(name[0]))) {
    if (const auto found = byName_.find(name); found != byName_.end()) takeFirstFitting(found->second);
  }
  if (!name.empty() && endingLastBytes_.test(static_cast<unsigned char>(name.back()))) {
    for (const Ending& ending : endings_) {
      if (name.ends_with(ending.text)) takeFirstFitting(ending.patterns);
    }
  }
  for (auto it = others_.rbegin(); it != others_.rend(); ++it) {
    if (static_cast<std::ptrdiff_t>(*it) <= last) break;
    const Pattern& pattern = patterns_[*it];
    if (pattern.folderOnly && !isFolder) continue;
    if (Matches(pattern, pattern.anywhere ? name : below)) {
      last = static_cast<std::ptrdiff_t>(*it);
      break;
    }
  }
  return last;
}

const IgnoreList* IgnoreRules::IgnoredBy(std::string_view path, bool isFolder) const {
  for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) {
    const IgnoreList::Verdict verdict = it->Match(path, isFolder);
    if (verdict != IgnoreList::Verdict::NoMatch) return verdict == IgnoreList::Verdict::Ignored ? &*it : nullptr;
  }
  for (auto it = globals_.rbegin(); it != globals_.rend(); ++it) {
    const IgnoreList::Verdict verdict = it->Match(path, isFolder);
    if (verdict != IgnoreList::Verdict::NoMatch) return verdict == IgnoreList::Verdict::Ignored ? &*it : nullptr;
  }
  return nullptr;
}

}  // namespace quennow
