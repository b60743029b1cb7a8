// Ignore rules as git applies them: a table of the rules' corners, then a
// differential test against git itself on generated trees and patterns.

#include "IgnorePatterns.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "TempDir.h"

namespace quennow {
namespace {

// Feeds ignore lists to IgnoreRules and checks its answers for single paths, for lists stacked on
// one another and for whole folder trees. The table cases use one list each; the stacking tests
// add lists with AddGlobal and Push and take one off with Pop. For the comparison with git,
// GitTree draws names and patterns, the test writes them to a temporary folder, and WalkWithRules
// and GitListsUntracked each turn that folder into a set of paths. Both sides must see the same
// ignore files and the same case setting, or the sets differ for reasons outside the rules.
struct IgnoreCase {
  const char* patterns;
  // The folder the list belongs to, empty for the root. The path below is still given from the
  // root: "frotz" with base "sub" is asked about "sub/x/frotz".
  const char* base;
  const char* path;
  bool folder;
  bool ignored;
};

class IgnoreCaseTest : public ::testing::TestWithParam<IgnoreCase> {};

TEST_P(IgnoreCaseTest, DecidesAsGitDoes) {
  const IgnoreCase& c = GetParam();
  IgnoreRules rules;
  rules.Push(IgnoreList(c.patterns, c.base, false));
  EXPECT_EQ(rules.Ignored(c.path, c.folder), c.ignored) << c.patterns << " / " << c.path;
}

// Backslashes are doubled for C++: "\\#x" is the pattern \#x, which matches a file named "#x". An
// unclosed "[ab" matches nothing, not even its own text. "?" ignores "a/b" because, without a
// slash, it is held against the last name "b"; "a?b" does not, as "?" stops at a slash.
INSTANTIATE_TEST_SUITE_P(
    Rules, IgnoreCaseTest,
    ::testing::Values(
        // A name alone matches at any depth; with a slash, from the list's folder.
        IgnoreCase{"build", "", "a/b/build", true, true}, IgnoreCase{"/build", "", "a/build", true, false},
        IgnoreCase{"/build", "", "build", false, true}, IgnoreCase{"doc/frotz", "", "a/doc/frotz", true, false},
        IgnoreCase{"doc/frotz", "", "doc/frotz", true, true},
        IgnoreCase{"frotz", "sub", "sub/x/frotz", false, true}, IgnoreCase{"/x", "sub", "x", false, false},
        // A trailing slash: folders only.
        IgnoreCase{"build/", "", "build", false, false}, IgnoreCase{"build/", "", "a/build", true, true},
        // Stars stop at slashes; "**" crosses them only between slashes.
        IgnoreCase{"*.txt", "", "a/b.txt", false, true}, IgnoreCase{"a/*.txt", "", "a/b/c.txt", false, false},
        IgnoreCase{"a/**/c.txt", "", "a/c.txt", false, true}, IgnoreCase{"a/**/c.txt", "", "a/x/y/c.txt", false, true},
        IgnoreCase{"**/c.txt", "", "x/c.txt", false, true}, IgnoreCase{"a/**", "", "a/x/y", false, true},
        IgnoreCase{"a/**", "", "a", true, false}, IgnoreCase{"a**b", "", "a/x/b", false, false},
        IgnoreCase{"a**b", "", "axxb", false, true},
        // The last match decides; "!" includes again.
        IgnoreCase{"*.log\n!keep.log", "", "keep.log", false, false},
        IgnoreCase{"!keep.log\n*.log", "", "keep.log", false, true},
        // Classes, escapes, comments and spaces.
        IgnoreCase{"[a-c].txt", "", "b.txt", false, true}, IgnoreCase{"[!a-c].txt", "", "b.txt", false, false},
        IgnoreCase{"[[:digit:]]x", "", "7x", false, true}, IgnoreCase{"\\#x", "", "#x", false, true},
        IgnoreCase{"#x", "", "#x", false, false}, IgnoreCase{"\\!x", "", "!x", false, true},
        IgnoreCase{"x  ", "", "x", false, true}, IgnoreCase{"x\\ ", "", "x ", false, true},
        IgnoreCase{"[ab", "", "[ab", false, false}, IgnoreCase{"?", "", "a/b", false, true},
        IgnoreCase{"a?b", "", "a/b", false, false}));

TEST(IgnoreRules, DeeperListsOverrideHigherOnesAndTheExcludeFiles) {
  IgnoreRules rules;
  rules.AddGlobal(IgnoreList("*.tmp\n", "", false));
  rules.AddGlobal(IgnoreList("!keep.tmp\n", "", false));  // info/exclude over the user's file
  rules.Push(IgnoreList("*.log\n", "", false));
  rules.Push(IgnoreList("!*.log\n", "sub", false));
  EXPECT_TRUE(rules.Ignored("a.log", false));
  EXPECT_FALSE(rules.Ignored("sub/a.log", false));
  // No pushed list speaks of .tmp files, so the decision falls through to the global lists.
  EXPECT_TRUE(rules.Ignored("sub/a.tmp", false));
  EXPECT_FALSE(rules.Ignored("keep.tmp", false));
  // Takes off the list of "sub", so the root's "*.log" decides about "sub/a.log" again.
  rules.Pop();
  EXPECT_TRUE(rules.Ignored("sub/a.log", false));
}

TEST(IgnoreRules, IgnoringCaseAsOnWindows) {
  IgnoreRules rules;
  rules.Push(IgnoreList("*.TXT\nBuild/\n[a-c]x\n", "", true));
  EXPECT_TRUE(rules.Ignored("c.txt", false));
  EXPECT_TRUE(rules.Ignored("build", true));
  EXPECT_TRUE(rules.Ignored("Bx", false));
}

#ifndef _WIN32  // git runs here as a Debian package
// Random trees and ignore files; what a walk with these rules takes must be
// exactly what `git ls-files --others --exclude-standard` lists.
class GitTree {
 public:
  // Holds a reference, so the tree and the test draw from one sequence; the generator must outlive
  // this object.
  explicit GitTree(std::mt19937& random) : random_(random) {}

  std::string Name() {
    static const char* const kNames[] = {"a", "b", "ab", "x.txt", "y.md", "b.log", "Ab", "c.TXT", "d", ".h", "k e"};
    return kNames[random_() % std::size(kNames)];
  }

  std::string Pattern() {
    static const char* const kParts[] = {"a", "b", "*", "?", "**", "*.txt", "x.*", "[ab]", "[!a]*", "A*", "b.log",
                                         "d", "y.md", "[a-c]?", "\\*", "k e", "*e"};
    std::string pattern;
    if (random_() % 5 == 0) pattern += "!";
    if (random_() % 4 == 0) pattern += "/";
    const int parts = 1 + static_cast<int>(random_() % 3);
    for (int i = 0; i < parts; ++i) {
      if (i > 0) pattern += "/";
      pattern += kParts[random_() % std::size(kParts)];
    }
    if (random_() % 4 == 0) pattern += "/";
    return pattern;
  }

  std::string IgnoreText() {
    std::string text;
    const int lines = 1 + static_cast<int>(random_() % 4);
    for (int i = 0; i < lines; ++i) text += Pattern() + "\n";
    return text;
  }

 private:
  std::mt19937& random_;
};

// Adds the files below `relative` that the rules leave to `taken`. The recursive calls fill the
// same set through the reference.
std::set<std::string> WalkWithRules(const std::filesystem::path& root, const std::string& relative,
                                    IgnoreRules& rules, bool ignoreCase, std::set<std::string>& taken) {
  const std::filesystem::path folder = relative.empty() ? root : root / relative;
  std::string text;
  if (const auto ignore = testing::ReadFile((folder / ".gitignore").string())) text = *ignore;
  // Pushed even when the folder has no .gitignore, with empty text, so the Pop at the end always
  // has its partner.
  rules.Push(IgnoreList(text, relative, ignoreCase));
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (relative.empty() && name == ".git") continue;
    const std::string path = relative.empty() ? name : relative + "/" + name;
    const bool isFolder = entry.is_directory();
    // An ignored folder is not entered, so a "!" pattern further down cannot bring its files back,
    // as in git.
    if (rules.Ignored(path, isFolder)) continue;
    if (isFolder) {
      WalkWithRules(root, path, rules, ignoreCase, taken);
    } else {
      taken.insert(path);
    }
  }
  // Without this, the folder's list would still be in force for its siblings.
  rules.Pop();
  return taken;
}

std::set<std::string> GitListsUntracked(const std::filesystem::path& root, bool ignoreCase) {
  // HOME, XDG_CONFIG_HOME and GIT_CONFIG_NOSYSTEM keep the machine's own git settings and ignore
  // files out of the answer. The -c option overrides the core.ignorecase that git init wrote, and
  // -z ends names with a NUL and leaves them unquoted.
  const std::string command = "cd '" + root.string() + "' && HOME='" + root.string() + "' XDG_CONFIG_HOME='" +
                              root.string() + "/.git' GIT_CONFIG_NOSYSTEM=1 git -c core.ignorecase=" +
                              (ignoreCase ? "true" : "false") + " ls-files -z --others --exclude-standard";
  std::set<std::string> listed;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return listed;
  std::string name;
  // An int, so that EOF stays distinct from a byte of 0xFF.
  for (int c; (c = std::fgetc(pipe)) != EOF;) {
    if (c == '\0') {
      listed.insert(name);
      name.clear();
    } else {
      name += static_cast<char>(c);
    }
  }
  ::pclose(pipe);
  return listed;
}

TEST(IgnoreRules, AgreeWithGitOnGeneratedTrees) {
  if (std::system("git --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  // A fixed seed with plain remainders instead of library distributions repeats the same draws on
  // each run.
  std::mt19937 random(20261217);
  GitTree make(random);
  int compared = 0;
  for (int trial = 0; trial < 150; ++trial) {
    testing::TempDir dir;
    const std::filesystem::path root = dir.Path();
    if (std::system(("git init -q '" + root.string() + "'").c_str()) != 0) GTEST_SKIP() << "git init failed";
    // The empty name stands for the root, so it too can get a .gitignore.
    std::set<std::string> folders{""};
    for (int file = 0; file < 25; ++file) {
      std::string path;
      const int depth = 1 + static_cast<int>(random() % 3);
      for (int level = 0; level < depth; ++level) path += (level ? "/" : "") + make.Name();
      const std::filesystem::path full = root / path;
      std::error_code ignored;
      std::filesystem::create_directories(full.parent_path(), ignored);
      // Drawn names collide: with a file "a" in place, "a/b" has no folder to go into. Such draws
      // are dropped, so a trial may hold fewer than 25 files.
      if (ignored || std::filesystem::exists(full)) continue;
      testing::WriteFile(full.string(), "x");
      // Climbs from the file to the root: "a/b/d" records "a/b", then "a", and stops at the empty
      // path.
      for (auto parent = std::filesystem::path(path).parent_path(); !parent.empty(); parent = parent.parent_path()) {
        folders.insert(parent.string());
      }
    }
    for (const std::string& folder : folders) {
      if (random() % 2 == 0) testing::WriteFile((root / folder / ".gitignore").string(), make.IgnoreText());
    }
    const std::string exclude = make.IgnoreText();
    testing::WriteFile((root / ".git/info/exclude").string(), exclude);
    // Trials 0, 3, 6 and so on ignore case, 50 of the 150.
    const bool ignoreCase = trial % 3 == 0;
    IgnoreRules rules;
    rules.AddGlobal(IgnoreList(exclude, "", ignoreCase));
    std::set<std::string> taken;
    WalkWithRules(root, "", rules, ignoreCase, taken);
    const std::set<std::string> git = GitListsUntracked(root, ignoreCase);
    ASSERT_EQ(taken, git) << "trial " << trial;
    compared += static_cast<int>(git.size());
  }
  EXPECT_GT(compared, 1000);  // most files are taken: the rules were not all-ignoring
}
#endif

}  // namespace
}  // namespace quennow
