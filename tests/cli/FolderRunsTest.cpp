// What a folder run takes and what it leaves alone: hidden files, the
// folders of version-control tools, what git's ignore files leave out in a
// work tree; and that every part left out is named, with its reason.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CliInProcess.h"
#include "TempDir.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quennow {
namespace {

using testing::Cli;
using testing::CliResult;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Sets an environment variable for one test, and puts the old value back.
class ScopedEnvironment {
 public:
  // Only the pointer to the name is kept, so the name must outlive the object; the callers pass
  // string literals.
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before Set runs, because changing the environment may invalidate
    // what getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value.c_str());
  }
  // A variable that was not set before is removed again, not left behind as empty.
  ~ScopedEnvironment() { Set(old_ ? old_->c_str() : nullptr); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  void Set(const char* value) {
#ifdef _WIN32
    // On Windows an empty value removes the variable.
    _putenv_s(name_, value ? value : "");
#else
    if (value) {
      ::setenv(name_, value, 1);
    } else {
      ::unsetenv(name_);
    }
#endif
  }
  const char* name_;
  std::optional<std::string> old_;
};

// Every file below `root`, by its path below it ("/" between names), with its bytes.
[[maybe_unused]] std::map<std::string, std::string> Contents(const std::filesystem::path& root) {
  std::map<std::string, std::string> contents;
  // The iterator does not enter linked folders, and its order is unspecified; the map's sorted
  // keys make two snapshots comparable.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    contents[std::filesystem::relative(entry.path(), root).generic_string()] =
        *ReadFile(testing::Utf8Of(entry.path()));
  }
  return contents;
}

// `path` with "/" between names, as the JSON output escapes it (each "\\"
// doubled) or not.
std::string Slashed(std::string path) {
#ifdef _WIN32
  // Doubled backslashes first shrink to one, then each one becomes "/". A path that was never
  // escaped has no pairs and only goes through the second loop, so both forms end up equal.
  for (std::size_t at = path.find("\\\\"); at != std::string::npos; at = path.find("\\\\", at)) path.erase(at, 1);
  for (char& c : path) c = c == '\\' ? '/' : c;
#endif
  return path;
}

// The files a preview would write, by their paths below `root`.
std::set<std::string> Taken(const CliResult& r, const std::string& root) {
  std::set<std::string> taken;
  const std::string mark = "{\"path\":\"";
  // Searches the text instead of parsing JSON: each result starts at the mark, its path runs to
  // the next quote, and its status is looked for on the same line only. This relies on paths
  // without quotes in them.
  for (std::size_t at = r.out.find(mark); at != std::string::npos; at = r.out.find(mark, at + 1)) {
    const std::size_t end = r.out.find('"', at + mark.size());
    const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
    if (line.find("\"status\":\"would-write\"") == std::string::npos) continue;
    const std::string path = Slashed(r.out.substr(at + mark.size(), end - at - mark.size()));
    // Cuts off the root and the slash after it: with root /t/tree, /t/tree/sub/b.txt loses 8
    // characters and leaves sub/b.txt. The root goes through Slashed too, so that its length
    // matches.
    taken.insert(path.substr(Slashed(root).size() + 1));
  }
  return taken;
}

// A work tree as `git init` leaves it, with ignore files at each level, the
// tree's own exclude file and the user's excludes file (core.excludesFile
// in the user's config, which HOME points to). No git needed: the walk
// knows a work tree by its ".git".
struct WorkTree {
  WorkTree()
      : home(dir / "home"),
        root(dir / "tree"),
        homeVariable("HOME", home),
        xdgVariable("XDG_CONFIG_HOME", dir / "home/.config") {
    for (const char* folder : {"home", "tree/.git/info", "tree/.git/objects", "tree/sub/deep", "tree/build",
                               "tree/CVS", "tree/.cache"}) {
      std::filesystem::create_directories(dir.Path() / folder);
    }
    // "~" stands for HOME, which points to this home, so the rule file is the my-ignore written
    // next. The .config folder that XDG_CONFIG_HOME names is never created, so no settings of the
    // real user come in.
    WriteFile(dir / "home/.gitconfig", "[user]\n\tname = someone\n[core]\n\texcludesFile = ~/my-ignore\n");
    WriteFile(dir / "home/my-ignore", "*.draft\n");
    WriteFile(dir / "tree/.git/HEAD", "ref: refs/heads/main\n");
    WriteFile(dir / "tree/.git/info/exclude", "# local\nsecret.txt\n");
    // Order matters, as the last matching rule wins: "!keep.log" takes back one name from "*.log".
    // The slash at the end of "build/" limits that rule to folders.
    WriteFile(dir / "tree/.gitignore", "*.log\nbuild/\n!keep.log\n");
    // A name without a slash holds at any depth below sub, so both local.txt files go. The leading
    // slash ties the other rule to sub itself, so sub/deep/only-here.txt stays.
    WriteFile(dir / "tree/sub/.gitignore", "local.txt\n/only-here.txt\n");
    for (const char* file : {"a.txt", "app.log", "keep.log", "build/out.txt", "sub/b.txt", "sub/local.txt",
                             "sub/deep/local.txt", "sub/only-here.txt", "sub/deep/only-here.txt", "secret.txt",
                             "x.draft", ".hidden.txt", ".cache/c.txt", "CVS/Entries", ".git/objects/o.txt"}) {
      WriteFile(root + "/" + file, "OldCo\n");
    }
  }
  // The order of these members matters: the paths are built from dir, and the variables from the
  // paths. Destruction goes the other way, so the environment is restored before the folder is
  // removed.
  TempDir dir;
  std::string home;
  std::string root;
  ScopedEnvironment homeVariable;
  ScopedEnvironment xdgVariable;
};

const std::set<std::string> kTakenByDefault = {"a.txt", "keep.log", "sub/b.txt", "sub/deep/only-here.txt"};
// The ignore files are hidden by their own names. They do not contain OldCo, yet are expected
// among the files taken, so that status does not depend on a match.
const std::set<std::string> kHiddenOnes = {".hidden.txt", ".cache/c.txt", ".gitignore", "sub/.gitignore"};
// No ignore rule names CVS: --no-ignore also lifts the passing over of version-control folders.
// Files in .git are in none of these sets, because .git is hidden as well and needs both switches.
const std::set<std::string> kIgnoredOnes = {"app.log", "build/out.txt", "sub/local.txt", "sub/deep/local.txt",
                                            "sub/only-here.txt", "secret.txt", "x.draft", "CVS/Entries"};

std::set<std::string> Joined(std::initializer_list<std::set<std::string>> sets) {
  std::set<std::string> all;
  for (const auto& set : sets) all.insert(set.begin(), set.end());
  return all;
}

// The options go between the fixed arguments and the tree's root; taken holds paths below that
// root with "/" between names.
struct TakeCase {
  const char* name;
  std::vector<std::string> options;
  std::set<std::string> taken;
};

class FolderRunTakes : public ::testing::TestWithParam<TakeCase> {};

// The preview writes nothing and lists what it would write. The sets must be equal, so a file too
// many fails the test just as a missing one does.
TEST_P(FolderRunTakes, WhatItsOptionsAskFor) {
  WorkTree tree;
  std::vector<std::string> args = {"-n", "--json", "-R", "-f", "OldCo", "-r", "NewCo"};
  args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
  args.push_back(tree.root);
  const CliResult r = Cli(args);
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(Taken(r, tree.root), GetParam().taken) << r.out;
}

// The last case is more than the sum of the two before it: only with both switches do the files
// inside .git appear.
INSTANTIATE_TEST_SUITE_P(
    Options, FolderRunTakes,
    ::testing::Values(TakeCase{"Defaults", {}, kTakenByDefault},
                      TakeCase{"Hidden", {"--hidden"}, Joined({kTakenByDefault, kHiddenOnes})},
                      TakeCase{"NoIgnore", {"--no-ignore"}, Joined({kTakenByDefault, kIgnoredOnes})},
                      TakeCase{"Both",
                               {"--hidden", "--no-ignore"},
                               Joined({kTakenByDefault, kHiddenOnes, kIgnoredOnes,
                                       {".git/HEAD", ".git/info/exclude", ".git/objects/o.txt"}})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FolderRuns, EachPartLeftOutIsNamedWithItsReason) {
  WorkTree tree;
  const CliResult r = Cli({"-R", "-v", "--summary", "--json", "-f", "OldCo", "-r", "NewCo", tree.root});
  ASSERT_EQ(r.exit, 0) << r.err;
  // Messages use the platform's separator, so the expected paths are converted on Windows and left
  // alone elsewhere.
  const auto sep = [](std::string path) {
#ifdef _WIN32
    for (char& c : path) c = c == '/' ? '\\' : c;
#endif
    return path;
  };
  const std::string root = tree.root;
  const std::string topIgnore = root + sep("/.gitignore");
  const std::string subIgnore = root + sep("/sub/.gitignore");
  // Each ignored name is paired with the very file whose rule left it out. A folder such as build
  // stands once for all it holds.
  const std::vector<std::pair<std::string, std::string>> reasons = {
      {".git", "version-control folder"},
      {"CVS", "version-control folder"},
      {".cache", "hidden"},
      {".hidden.txt", "hidden"},
      {"app.log", "ignored by " + topIgnore},
      {"build", "ignored by " + topIgnore},
      {"sub/local.txt", "ignored by " + subIgnore},
      {"sub/deep/local.txt", "ignored by " + subIgnore},
      {"sub/only-here.txt", "ignored by " + subIgnore},
      {"secret.txt", "ignored by " + root + sep("/.git/info/exclude")},
      {"x.draft", "ignored by " + tree.home + sep("/my-ignore")},
  };
  for (const auto& [path, reason] : reasons) {
    const std::string full = root + sep("/" + path);
    EXPECT_NE(r.err.find(full + ": passed over, " + reason + "\n"), std::string::npos) << path << "\n" << r.err;
  }
  EXPECT_NE(r.out.find("\"status\":\"skipped\",\"reason\":\"version-control folder\""), std::string::npos);
  // Hidden: .cache, .hidden.txt and the two .gitignore files. Version control: .git and CVS, so
  // .git is not counted as hidden. Ignored: the seven names in the list above. 4 + 2 + 7 = 13,
  // with each folder counted once.
  EXPECT_NE(r.err.find("13 passed over (4 hidden, 2 version-control folder, 7 ignored)"), std::string::npos) << r.err;
  // Nothing inside a folder passed over is looked at, or named.
  EXPECT_EQ(r.err.find("out.txt"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Entries"), std::string::npos) << r.err;
}

TEST(FolderRuns, RulesOfFoldersAboveTheOneNamedHoldInIt) {
  WorkTree tree;
  WriteFile(tree.root + "/sub/deep/x.log", "OldCo\n");
  // The folder named is two levels below the one that holds .git, so the walk has to look upwards
  // for the rules. The folder holds local.txt, only-here.txt and x.log.
  const CliResult r = Cli({"-n", "--json", "-R", "-f", "OldCo", tree.root + "/sub/deep"});
  ASSERT_EQ(r.exit, 0) << r.err;
  // The top's "*.log" and sub's "local.txt" reach down; sub's "/only-here.txt" does not.
  EXPECT_EQ(Taken(r, tree.root + "/sub/deep"), (std::set<std::string>{"only-here.txt"})) << r.out;
}

TEST(FolderRuns, ARepositoryInsideAFolderKeepsItsOwnRules) {
  TempDir dir;
  // This folder is never made, so no excludes file of a user takes part.
  ScopedEnvironment home("HOME", dir / "nohome");
  ScopedEnvironment xdg("XDG_CONFIG_HOME", dir / "nohome");
  for (const char* folder : {"all/repo/.git", "all/plain"}) std::filesystem::create_directories(dir.Path() / folder);
  WriteFile(dir / "all/repo/.gitignore", "*.log\n");
  for (const char* file : {"all/repo/a.log", "all/repo/a.txt", "all/plain/b.log", "all/plain/.gitignore"}) {
    WriteFile(dir / file, "OldCo\n");
  }
  WriteFile(dir / "all/plain/.gitignore", "*.log\n");  // no work tree here: not read
  // --hidden brings the ignore files themselves into the result. The same "*.log" rule drops
  // repo/a.log but not plain/b.log, because only repo has a .git.
  const CliResult r = Cli({"-n", "--json", "-R", "--hidden", "-f", "OldCo", dir / "all"});
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(Taken(r, dir / "all"), (std::set<std::string>{"plain/.gitignore", "plain/b.log", "repo/.gitignore",
                                                          "repo/a.txt"})) << r.out;
}

// One file is ignored and the other hidden, but the rules belong to the folder walk, and there is
// no -R here.
TEST(FolderRuns, FilesNamedAreTakenWhateverTheRules) {
  WorkTree tree;
  const CliResult r = Cli({"-f", "OldCo", "-r", "NewCo", tree.root + "/app.log", tree.root + "/.hidden.txt"});
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(ReadFile(tree.root + "/app.log"), "NewCo\n");
  EXPECT_EQ(ReadFile(tree.root + "/.hidden.txt"), "NewCo\n");
}

TEST(FolderRuns, HiddenAndNoIgnoreNeedAFolderRun) {
  TempDir dir;
  WriteFile(dir / "a.txt", "x");
  EXPECT_EQ(Cli({"--hidden", dir / "a.txt"}).exit, 2);
  EXPECT_EQ(Cli({"--no-ignore", dir / "a.txt"}).exit, 2);
}

#ifndef _WIN32
TEST(FolderRuns, LinksFifosAndBackupsAreNamedToo) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path() / "d/real");
  WriteFile(dir / "d/a.txt", "OldCo\n");
  WriteFile(dir / "d/old.bak", "OldCo\n");
  // Link targets are relative to the folder holding the link, so both point inside d. The file
  // a.txt is still taken under its own name.
  ASSERT_EQ(::symlink("a.txt", (dir / "d/to-file").c_str()), 0);
  ASSERT_EQ(::symlink("real", (dir / "d/to-folder").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "d/pipe").c_str(), 0600), 0);
  const CliResult r = Cli({"-R", "-v", "--summary", "-f", "OldCo", "-r", "NewCo", dir / "d"});
  ASSERT_EQ(r.exit, 0) << r.err;
  for (const auto& [name, reason] : {std::pair<const char*, const char*>{"old.bak", "backup"},
                                     {"pipe", "not a regular file"}, {"to-file", "link"}, {"to-folder", "link"}}) {
    EXPECT_NE(r.err.find(dir / ("d/" + std::string(name)) + ": passed over, " + reason + "\n"), std::string::npos)
        << name << "\n" << r.err;
  }
  // The run writes a backup of a.txt into the same folder, yet the count stays at one backup: only
  // old.bak, which was there before, is reported.
  EXPECT_NE(r.err.find("4 passed over (1 backup, 1 not a regular file, 2 link)"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(dir / "d/old.bak"), "OldCo\n");
}

// What git itself says, run for real.
std::string Git(const std::string& root, const std::string& args, int* status = nullptr) {
  std::string output;
  // Errors are merged into the output, so a caller sees one text. The status handed back is the
  // raw one from pclose; 0 means success.
  FILE* pipe = ::popen(("cd '" + root + "' && git " + args + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  const int result = ::pclose(pipe);
  if (status) *status = result;
  return output;
}

TEST(FolderRuns, ARunOverAGitWorkTreeLeavesGitsFilesAndIgnoredOnesAsTheyWere) {
  if (std::system("git --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  WorkTree tree;
  // Together with the HOME that WorkTree sets, this keeps the machine's own git settings out of
  // the comparison.
  ScopedEnvironment noSystemConfig("GIT_CONFIG_NOSYSTEM", "1");
  // The imitation .git is replaced by one that git makes itself, since git must be able to commit
  // to it and check it.
  std::filesystem::remove_all(tree.root + "/.git");
  int status = 0;
  Git(tree.root, "init -q", &status);
  ASSERT_EQ(status, 0);
  // The exclude file git made is replaced by the tree's own, as before.
  WriteFile(tree.root + "/.git/info/exclude", "secret.txt\n");
  // "add -A" follows the ignore rules, so ignored files stay out of the commit. The address is
  // passed here because the config in home gives only a name.
  Git(tree.root, "add -A && git -c user.email=a@b.c commit -qm first", &status);
  ASSERT_EQ(status, 0);
  // Taken after the commit, so that git's own changes to .git do not show up as the run's.
  const auto before = Contents(tree.root);

  const CliResult r = Cli({"-R", "-f", "OldCo", "-r", "NewCo", tree.root});
  ASSERT_EQ(r.exit, 0) << r.err;

  // git's own view of what is not ignored, less hidden names and CVS, is what was taken.
  std::set<std::string> gitTakes;
  // Tracked files plus untracked ones that no standard rule ignores. This is asked after the run,
  // so the new backups are listed too and have to be filtered out below.
  const std::string listed = Git(tree.root, "ls-files --cached --others --exclude-standard");
  for (std::size_t at = 0; at < listed.size();) {
    const std::size_t end = listed.find('\n', at);
    const std::string path = listed.substr(at, end - at);
    at = end + 1;
    // git knows nothing of hidden names or of CVS folders, so these are taken out by hand: a dot
    // at the start of the path or after a slash, or the CVS prefix.
    bool hidden = path.starts_with(".") || path.find("/.") != std::string::npos || path.starts_with("CVS/");
    if (!hidden && !path.ends_with(".bak")) gitTakes.insert(path);
  }
  std::set<std::string> changed;
  const auto after = Contents(tree.root);
  for (const auto& [path, bytes] : before) {
    // at() throws when a file from before is gone, so a lost file fails the test too. New files,
    // such as backups, are not compared.
    if (after.at(path) != bytes) changed.insert(path);
  }
  EXPECT_EQ(changed, gitTakes);
  // The fixed list guards against the walk and the filter above being wrong in the same way.
  EXPECT_EQ(changed, kTakenByDefault);
  for (const auto& [path, bytes] : before) {
    if (path.starts_with(".git/")) {
      EXPECT_EQ(after.at(path), bytes) << path;
    }
  }
  // git names its objects by a hash of their content, so this would report an object that had been
  // altered.
  Git(tree.root, "fsck --strict", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(tree.root + "/a.txt"), "NewCo\n");
}
#endif

}  // namespace
}  // namespace quennow
