/*
 * Climbs from a folder towards the root until one holds a ".git" entry, then gathers the ignore
 * rules that hold from there down. The rules start with the exclude files named by git's
 * configuration and the repository, and each ".gitignore" on the way down is pushed after them, so
 * the order of adding is the order of strength. Reading goes through helpers that turn a file that
 * is absent or fails to read into an empty string, which callers take as "no rules here".
 */
#include "WorkTreeIgnores.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "FailureText.h"
#include "FileDescriptor.h"
#include "FolderWalk.h"
#include "TextFile.h"
#ifdef _WIN32
#include "PosixOnWindows.h"
#include "Wtf8.h"
#endif

namespace quennow {
namespace {

// Ignore and config files are a few KiB; anything past this is not one.
constexpr std::size_t kLargestIgnoreFile = 16u << 20;

// The content of the file open as `fd` (nothing when it is empty or cannot be read).
std::string ContentOf(int fd, SystemCalls& sys) {
  std::string text;
  if (fd < 0) return text;
  char buffer[8192];
  for (off_t at = 0; text.size() < kLargestIgnoreFile;) {
    std::size_t got = 0;
    try {
      got = ReadFileAt(sys, fd, buffer, sizeof buffer, at);
    } catch (...) {
      return {};  // unreadable counts as empty, as git counts it
    }
    text.append(buffer, got);
    // ReadFileAt returns fewer bytes than asked only at the end or on an error, so a short piece
    // ends the loop without another read.
    if (got < sizeof buffer) break;
    at += static_cast<off_t>(got);
  }
  return text;
}

// O_NOFOLLOW makes the open fail when the name itself is a link, and the failed descriptor then
// reads as empty text. ContentOfPath has no such flag, so configuration and exclude files may be
// links.
std::string ContentAt(int dir, const char* name, SystemCalls& sys) {
  const FileDescriptor file(sys, sys.Openat(dir, name, O_RDONLY | O_NOFOLLOW, 0));
  return ContentOf(file.Get(), sys);
}

std::string ContentOfPath(const std::string& path, SystemCalls& sys) {
  if (path.empty()) return {};
  const FileDescriptor file(sys, sys.Open(path.c_str(), O_RDONLY, 0));
  return ContentOf(file.Get(), sys);
}

// An unset variable and one set to nothing both come back empty, so callers need only test
// empty().
std::string Environment(const char* name) {
#ifdef _WIN32
  std::u16string wide(name, name + std::char_traits<char>::length(name));
  const wchar_t* value = _wgetenv(reinterpret_cast<const wchar_t*>(wide.c_str()));
  return value == nullptr ? std::string() : Wtf8FromUtf16(reinterpret_cast<const char16_t*>(value));
#else
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : value;
#endif
}

std::string HomeFolder() {
  std::string home = Environment("HOME");
#ifdef _WIN32
  if (home.empty()) home = Environment("USERPROFILE");
#endif
  return home;
}

bool IsAbsolute(std::string_view path) {
#ifdef _WIN32
  return (path.size() >= 2 && path[1] == ':') || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
#else
  return !path.empty() && path[0] == '/';
#endif
}

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// Folds ASCII letters only, whatever the locale: 'A' (65) becomes 'a' (97), and bytes outside A-Z
// compare as they are.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// core.excludesFile as a git config file sets it, or `previous`.
std::string ExcludesFileIn(std::string_view config, std::string previous) {
  // Keys count only while the latest section header was "core", in any letter case. A header such
  // as [core "x"] does not match, since the whole text between the brackets is compared.
  bool inCore = false;
  while (!config.empty()) {
    const std::size_t newline = config.find('\n');
    const std::string line = Trimmed(config.substr(0, newline));
    config = newline == std::string_view::npos ? std::string_view() : config.substr(newline + 1);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      const std::size_t close = line.find(']');
      inCore = close != std::string::npos && SameLetters(Trimmed(std::string_view(line).substr(1, close - 1)), "core");
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inCore || equals == std::string::npos || !SameLetters(Trimmed(line.substr(0, equals)), "excludesfile")) {
      continue;
    }
    std::string value;
    bool quoted = false;
    // Quotes are dropped and protect '#' and ';', which otherwise start a comment; a backslash
    // keeps the next character literally. So excludesFile = "~/my ignore" # mine yields ~/my
    // ignore, the outer blanks going in the final trim.
    for (std::size_t i = equals + 1; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '"') {
        quoted = !quoted;
      } else if (!quoted && (c == '#' || c == ';')) {
        break;
      } else if (c == '\\' && i + 1 < line.size()) {
        value += line[++i];
      } else {
        value += c;
      }
    }
    // No early return: a later setting in the same file replaces an earlier one.
    previous = Trimmed(value);
  }
  return previous;
}

// The user's own excludes file, as git finds it: core.excludesFile from the
// configs (the repository's, at `localConfig`, over the user's), else the
// file git reads without one.
std::string UserExcludesFile(const std::string& localConfig, SystemCalls& sys) {
  const std::string home = HomeFolder();
  std::string xdg = Environment("XDG_CONFIG_HOME");
  if (xdg.empty() && !home.empty()) xdg = JoinPath(home, ".config");
  // Each call hands the result so far to the next as `previous`, so the last file that sets the
  // key wins. The calls must therefore stay in this order, from the system's file to the
  // repository's.
  std::string file;
#ifndef _WIN32
  if (Environment("GIT_CONFIG_NOSYSTEM").empty()) file = ExcludesFileIn(ContentOfPath("/etc/gitconfig", sys), file);
#endif
  if (!xdg.empty()) file = ExcludesFileIn(ContentOfPath(JoinPath(JoinPath(xdg, "git"), "config"), sys), file);
  if (!home.empty()) file = ExcludesFileIn(ContentOfPath(JoinPath(home, ".gitconfig"), sys), file);
  file = ExcludesFileIn(ContentOfPath(localConfig, sys), file);
  if (file.empty()) return xdg.empty() ? std::string() : JoinPath(JoinPath(xdg, "git"), "ignore");
  // Only "~/" is expanded, and substr(2) drops both characters: with home /home/u, "~/ig" becomes
  // /home/u/ig.
  if (file.starts_with("~/") && !home.empty()) return JoinPath(home, file.substr(2));
  return file;
}

// The repository folder shared by the work trees of the ".git" in the
// folder open as `top` (at `shown`): ".git" itself, or where a ".git" file
// points ("gitdir: ...") and that one's "commondir" on. Empty when there is
// none.
std::string CommonGitFolder(int top, const std::string& shown, SystemCalls& sys) {
  struct stat st {};
  if (sys.Fstatat(top, ".git", &st) != 0) return {};
  const std::string dotGit = JoinPath(shown, ".git");
  if (S_ISDIR(st.st_mode)) return dotGit;
  const std::string text = ContentAt(top, ".git", sys);
  if (!text.starts_with("gitdir:")) return {};
  // Seven is the length of "gitdir:". When the file has no newline, npos - 7 is still far longer
  // than the text, so the rest of it is taken.
  std::string gitDir = Trimmed(std::string_view(text).substr(7, text.find('\n') - 7));
  // A relative gitdir is meant from the folder that holds the ".git" file, not from the current
  // folder.
  if (!IsAbsolute(gitDir)) gitDir = JoinPath(shown, gitDir);
  std::string common = ContentOfPath(JoinPath(gitDir, "commondir"), sys);
  common = Trimmed(std::string_view(common).substr(0, common.find('\n')));
  // Without a "commondir" file the folder pointed to is itself the repository folder. With one,
  // gitdir /r/.git/worktrees/w and commondir "../.." lead back to /r/.git, where "config" and
  // "info/exclude" are looked up.
  if (common.empty()) return gitDir;
  return IsAbsolute(common) ? common : JoinPath(gitDir, common);
}

// The exclude files of the work tree whose top is open as `top`, weakest first.
IgnoreRules ExcludeRules(int top, const std::string& shown, SystemCalls& sys) {
  IgnoreRules rules;
  const std::string common = CommonGitFolder(top, shown, sys);
  // With no repository folder the local config path is empty, which ContentOfPath reads as no
  // content, so the user's own settings still apply.
  const std::string user = UserExcludesFile(common.empty() ? std::string() : JoinPath(common, "config"), sys);
  if (const std::string text = ContentOfPath(user, sys); !text.empty()) {
    rules.AddGlobal(IgnoreList(text, "", kIgnoreFileCase, user));
  }
  if (!common.empty()) {
    const std::string exclude = JoinPath(JoinPath(common, "info"), "exclude");
    if (const std::string text = ContentOfPath(exclude, sys); !text.empty()) {
      rules.AddGlobal(IgnoreList(text, "", kIgnoreFileCase, exclude));
    }
  }
  return rules;
}

// A ".git" that is neither a folder nor a regular file does not make a work tree, and the search
// goes on upwards.
bool HasGitEntry(int dir, SystemCalls& sys) {
  struct stat st {};
  return sys.Fstatat(dir, ".git", &st) == 0 && (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode));
}

bool IsSeparator(char c) { return std::string_view(kPathSeparators).find(c) != std::string_view::npos; }

}  // namespace

std::optional<IgnoreScope> WorkTreeScopeOf(const std::string& folder, SystemCalls& sys) {
  // The folder's names from the root down, ".." folded away by text: git
  // finds its work tree the same way from the current folder.
  const std::string full = FullPath(folder.empty() ? "." : folder, sys);
  std::size_t start = 0;
#ifdef _WIN32
  std::string root;
  if (full.size() >= 2 && IsSeparator(full[0]) && IsSeparator(full[1])) {
    // \\server\share: the share is the root
    std::size_t at = 2;
    for (int names = 0; names < 2 && at < full.size(); ++names) {
      while (at < full.size() && !IsSeparator(full[at])) ++at;
      if (names == 0 && at < full.size()) ++at;
    }
    root = full.substr(0, at) + "\\";
    start = at;
  } else {
    const std::size_t first = full.find_first_of(kPathSeparators);
    root = full.substr(0, first == std::string::npos ? full.size() : first) + "\\";
    start = first == std::string::npos ? full.size() : first;
  }
#else
  const std::string root(1, '/');
#endif
  std::vector<std::string> names;
  for (std::size_t at = start; at < full.size();) {
    while (at < full.size() && IsSeparator(full[at])) ++at;
    std::size_t end = at;
    while (end < full.size() && !IsSeparator(full[end])) ++end;
    const std::string name = full.substr(at, end - at);
    if (name == "..") {
      // A ".." at the root has nothing to remove and is dropped.
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    at = end;
  }
  // The path of the first `depth` names below the root; depth 0 is the root itself.
  const auto folderAt = [&](std::size_t depth) {
    std::string path = root;
    for (std::size_t i = 0; i < depth; ++i) path = JoinPath(path, names[i]);
    return path;
  };
  // Runs from the folder itself up to the root, so the nearest work tree wins: for /a/b it tries
  // /a/b, /a and /. Testing before decrementing lets the unsigned counter reach 0 and still stop.
  for (std::size_t depth = names.size() + 1; depth-- > 0;) {
    const std::string top = folderAt(depth);
    const FileDescriptor opened(sys, sys.OpenFolder(top.c_str()));
    if (opened.Get() < 0 || !HasGitEntry(opened.Get(), sys)) continue;
    IgnoreScope scope{ExcludeRules(opened.Get(), top, sys), {}};
    // For /r/a/b with its top at /r, depth is 1: the list of /r is read with relative "", then
    // that of /r/a with "a", and relative ends as "a/b". When the folder is the top, nothing is
    // read here.
    for (std::size_t level = depth; level < names.size(); ++level) {
      // The folders between the top and `folder`: their lists hold in it too.
      const std::string between = folderAt(level);
      const FileDescriptor dir(sys, sys.OpenFolder(between.c_str()));
      if (dir.Get() >= 0) {
        if (auto list = FolderIgnoreList(dir.Get(), scope.relative, JoinPath(between, ".gitignore"), sys)) {
          scope.rules.Push(std::move(*list));
        }
      }
      // Extended only after the list is read, because a list belongs to the path of its own
      // folder. A folder that cannot be opened adds no list, but its name still counts.
      scope.relative += (scope.relative.empty() ? "" : "/") + names[level];
    }
    return scope;
  }
  return std::nullopt;
}

// Starts from fresh rules, so nothing of the surrounding tree carries over, and the empty relative
// path marks `dir` as the new top.
IgnoreScope NestedWorkTreeScope(int dir, const std::string& shown, SystemCalls& sys) {
  return IgnoreScope{ExcludeRules(dir, shown, sys), {}};
}

std::optional<IgnoreList> FolderIgnoreList(int dir, const std::string& relative, const std::string& shown,
                                           SystemCalls& sys) {
  const std::string text = ContentAt(dir, ".gitignore", sys);
  if (text.empty()) return std::nullopt;
  return IgnoreList(text, relative, kIgnoreFileCase, shown);
}

}  // namespace quennow
