#pragma once
// Finding the git work tree a folder lies in, and reading the ignore files
// that hold there, so that a folder run leaves out what git leaves out.

#include <optional>
#include <string>

#include "IgnorePatterns.h"
#include "SystemCalls.h"

namespace quennow {

// git's core.ignorecase as a fresh clone sets it on each platform.
#ifdef _WIN32
inline constexpr bool kIgnoreFileCase = true;
#else
inline constexpr bool kIgnoreFileCase = false;
#endif

// The ignore rules in force inside a folder of a work tree, and that
// folder's path below the work tree's top ("/" between names; "" for the
// top), which is what the rules are matched against.
struct IgnoreScope {
  IgnoreRules rules;
  std::string relative;
};

// The scope of `folder` when it lies in a git work tree (a ".git" folder, or
// a ".git" file as worktrees and submodules have, in it or in a folder
// above it): the user's excludes file and the tree's ".git/info/exclude",
// then the ".gitignore" of each folder from the top down to the one above
// `folder` (its own is read by the walk, as for every folder below).
// Nothing when it is in none. Ignore files that cannot be read count as
// empty, as git counts them.
std::optional<IgnoreScope> WorkTreeScopeOf(const std::string& folder, SystemCalls& sys);

// The scope at the top of a work tree found inside a walk (its folder open
// as `dir`, at `shown`): a repository within another keeps its own rules.
IgnoreScope NestedWorkTreeScope(int dir, const std::string& shown, SystemCalls& sys);

// The ".gitignore" of the folder open as `dir`, whose path below the top is
// `relative`; `shown` is the ignore file's path as the user sees it.
// Nothing when the folder has none (or an empty one, or a link by that name,
// which git does not follow either).
std::optional<IgnoreList> FolderIgnoreList(int dir, const std::string& relative, const std::string& shown,
                                           SystemCalls& sys);

}  // namespace quennow
