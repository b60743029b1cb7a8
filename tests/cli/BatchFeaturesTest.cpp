// quennow-cli's batch features: preview, JSON, folders, keep-going, undo,
// the summary and the progress line.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>
#include <sys/stat.h>
#include <sstream>
#include <vector>

#include "CliRun.h"
#include "DisplayText.h"
#include "FailureText.h"
#include "CliInProcess.h"
#include "FaultySystemCalls.h"
#include "OneFile.h"
#include "TempDir.h"
#include "Unprivileged.h"

namespace quennow {
namespace {

using testing::Exists;
using testing::Hex;
using testing::NamesInFolder;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

using testing::Cli;
using testing::CliResult;

// A folder as runs meet it: files in two levels, a backup of an earlier
// run, a link to a folder outside and a link to nothing.
struct Tree {
  TempDir dir;
  Tree() {
    ::mkdir((dir / "d").c_str(), 0700);
    ::mkdir((dir / "d/sub").c_str(), 0700);
    ::mkdir((dir / "outside").c_str(), 0700);
    WriteFile(dir / "d/b.txt", "old");
    WriteFile(dir / "d/a.log", "old");
    WriteFile(dir / "d/sub/c.txt", "old");
    WriteFile(dir / "d/c.txt.bak", "old");
    WriteFile(dir / "outside/x.txt", "old");
    EXPECT_EQ(::symlink((dir / "outside").c_str(), (dir / "d/link").c_str()), 0);
    EXPECT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "d/dangling.txt").c_str()), 0);
  }
  std::string operator/(const std::string& name) const { return dir / name; }
};

TEST(CliBatch, DryRunSaysWhatWouldHappenAndTouchesNothing) {
  TempDir dir;
  WriteFile(dir / "g.txt", Hex("BE C9 B9 AB CB BE"));  // 旧公司 in GBK
  WriteFile(dir / "u.txt", "旧公司 旧公司");
  WriteFile(dir / "w.txt", Hex("FF FE E7 65"));  // 旧 in UTF-16
  WriteFile(dir / "t.txt", "ก");
  const CliResult r = Cli({"-n", "-f", "旧", "-r", "新", "-e", "gbk", dir / "g.txt", dir / "u.txt", dir / "w.txt"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "WOULD\t" + (dir / "g.txt") + "\tGBK, 1 occurrence, kept GBK\n" +
                       "WOULD\t" + (dir / "u.txt") + "\tUTF-8, 2 occurrences, converted to GBK\n" +
                       "WOULD\t" + (dir / "w.txt") + "\tUTF-16, 1 occurrence, converted to GBK\n");
  const CliResult refused = Cli({"--dry-run", "-e", "gbk", dir / "t.txt"});
  EXPECT_EQ(refused.exit, 1);
  EXPECT_NE(refused.err.find("U+0E01 \"ก\" at line 1, column 1 has no form in it"), std::string::npos);
  EXPECT_EQ(*ReadFile(dir / "g.txt"), Hex("BE C9 B9 AB CB BE"));
  EXPECT_EQ(*ReadFile(dir / "u.txt"), "旧公司 旧公司");
  for (const char* name : {"g.txt", "u.txt", "w.txt", "t.txt"}) EXPECT_FALSE(Exists(dir / name + ".bak")) << name;
}

// With nothing to find and nothing to convert, the report still says what
// each file is.
TEST(CliBatch, DryRunWithNothingToDoNamesTheEncoding) {
  TempDir dir;
  WriteFile(dir / "g.txt", Hex("BE C9"));
  WriteFile(dir / "u.txt", "旧");
  WriteFile(dir / "m.txt", Hex("EF BB BF") + "旧");
  const CliResult r = Cli({"-n", dir / "g.txt", dir / "u.txt", dir / "m.txt"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "WOULD\t" + (dir / "g.txt") + "\tGBK, 0 occurrences, kept GBK, unchanged\n" +
                       "WOULD\t" + (dir / "u.txt") + "\tUTF-8, 0 occurrences, kept UTF-8, unchanged\n" +
                       "WOULD\t" + (dir / "m.txt") + "\tUTF-8 with mark, 0 occurrences, kept UTF-8\n");
}

TEST(CliBatch, JsonGivesOneObjectPerFile) {
  TempDir dir;
  WriteFile(dir / "a.txt", "a\"b");
  const std::string odd = dir / "\xB2\xE2.txt";  // a GBK name
  WriteFile(odd, "ab");
  const CliResult r = Cli({"--json", "--keep-going", "-n", "-f", "b", "-r", "c", dir / "a.txt", odd, dir / "no"});
  EXPECT_EQ(r.exit, 1);
  // The odd name: readable in "path", exact in "path-bytes".
  std::string oddHex = testing::ToHex(odd);
  std::erase(oddHex, ' ');
  EXPECT_EQ(r.out, "{\"path\":\"" + (dir / "a.txt") +
                       "\",\"status\":\"would-write\",\"encoding\":\"GBK\",\"occurrences\":1,"
                       "\"stored-as\":\"GBK\",\"converted\":false,\"changed\":true}\n"
                       "{\"path\":\"" + (dir / "\uFFFD\uFFFD.txt") + "\",\"path-bytes\":\"" + oddHex +
                       "\",\"status\":\"would-write\",\"encoding\":\"GBK\",\"occurrences\":1,"
                       "\"stored-as\":\"GBK\",\"converted\":false,\"changed\":true}\n"
                       "{\"path\":\"" + (dir / "no") + "\",\"status\":\"failed\",\"message\":\"Cannot open file \\\"" +
                       (dir / "no") + "\\\". No such file or directory\"}\n");
}

// The names of the fault seen: a newline and the four characters \x0A.
TEST(CliBatch, JsonNamesThatLookAlikeStayApart) {
  TempDir dir;
  WriteFile(dir / "a\nb", "x");
  WriteFile(dir / "a\\x0Ab", "x");
  const CliResult r = Cli({"--json", dir / "a\nb", dir / "a\\x0Ab"});
  EXPECT_EQ(r.exit, 0) << r.err;
  const std::string rest = "\",\"status\":\"written\",\"encoding\":\"GBK\",\"occurrences\":0,"
                           "\"stored-as\":\"GBK\",\"converted\":false,\"changed\":false}\n";
  EXPECT_EQ(r.out, "{\"path\":\"" + (dir / "a\\nb") + rest + "{\"path\":\"" + (dir / "a\\\\x0Ab") + rest);
}

struct JsonNameCase {
  const char* name;
  std::string path;
  std::string members;
};

class JsonNames : public ::testing::TestWithParam<JsonNameCase> {};

TEST_P(JsonNames, UseJsonEscapesAndGiveOddBytesExactly) {
  EXPECT_EQ(JsonPathMembers(GetParam().path), GetParam().members);
}

INSTANTIATE_TEST_SUITE_P(
    CliBatch, JsonNames,
    ::testing::Values(
        JsonNameCase{"Utf8Kept", "测试/a b.txt", "\"path\":\"测试/a b.txt\""},
        JsonNameCase{"QuoteAndBackslash", "a\"b\\c", "\"path\":\"a\\\"b\\\\c\""},
        JsonNameCase{"ShortEscapes", "a\nb\tc\rd", "\"path\":\"a\\nb\\tc\\rd\""},
        JsonNameCase{"OtherControls", "\x01\x1b\x7f", "\"path\":\"\\u0001\\u001b\\u007f\""},
        // C1 controls and the separators JavaScript takes for line ends.
        JsonNameCase{"C1AndSeparators", "\u009B\u2028\u2029", "\"path\":\"\\u009b\\u2028\\u2029\""},
        JsonNameCase{"GbkName", Hex("B2 E2") + ".txt", "\"path\":\"\uFFFD\uFFFD.txt\",\"path-bytes\":\"B2E22E747874\""},
        JsonNameCase{"CutUtf8", "\xE4\xB8", "\"path\":\"\uFFFD\uFFFD\",\"path-bytes\":\"E4B8\""},
        // A real U+FFFD in a name is UTF-8: no "path-bytes", so it differs from the odd byte.
        JsonNameCase{"ReplacementCharacterItself", "\uFFFD.txt", "\"path\":\"\uFFFD.txt\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Scripts get names byte for byte; a terminal never gets their control characters.
TEST(CliBatch, NamesOnATerminalShowTheirControlCharacters) {
  for (const bool terminal : {false, true}) {
    TempDir dir;
    const std::string path = dir / "e\x1b[2Jx.txt";
    const std::string shown = terminal ? dir / "e\\x1B[2Jx.txt" : path;
    WriteFile(path, "a");
    const CliTerminal where{false, false, terminal};
    EXPECT_EQ(Cli({"-n", path}, where).out, "WOULD\t" + shown + "\tGBK, 0 occurrences, kept GBK, unchanged\n") << terminal;
    EXPECT_EQ(Cli({"-f", "a", "-r", "b", path}, where).out, "OK\t" + shown + "\n已转换替换完毕\n") << terminal;
    EXPECT_EQ(Cli({"--restore", path}, where).out, "RESTORED\t" + shown + "\n") << terminal;
  }
}

TEST(CliBatch, RecursiveWalksFoldersInNameOrderWithoutBackupsOrLinks) {
  Tree tree;
  const CliResult r = Cli({"-R", "-f", "old", "-r", "new", tree / "d"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "OK\t" + (tree / "d/a.log") + "\nOK\t" + (tree / "d/b.txt") + "\nOK\t" + (tree / "d/sub/c.txt") +
                       "\n已转换替换完毕\n");
  EXPECT_EQ(*ReadFile(tree / "d/c.txt.bak"), "old");
  EXPECT_EQ(*ReadFile(tree / "outside/x.txt"), "old");
  EXPECT_FALSE(Exists(tree / "d/c.txt.bak.bak"));
}

TEST(CliBatch, IncludeAndExcludeChooseByName) {
  Tree tree;
  const CliResult r = Cli({"-R", "-n", "--include", "*.txt", "--include=*.log", "--exclude", "c.*", tree / "d"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "WOULD\t" + (tree / "d/a.log") + "\tGBK, 0 occurrences, kept GBK, unchanged\n" + "WOULD\t" +
                       (tree / "d/b.txt") + "\tGBK, 0 occurrences, kept GBK, unchanged\n");
}

// One run's streams and what it left in the files named, as one text (a
// child process hands it back to the test).
std::string Outcome(const CliResult& r, const std::vector<std::string>& files) {
  std::string text = "exit " + std::to_string(r.exit) + "\nout:\n" + r.out + "err:\n" + r.err;
  for (const std::string& file : files) {
    text += file + ": " + ReadFile(file).value_or("(none)") + (Exists(file + ".bak") ? " (backup)\n" : "\n");
  }
  return text + "--\n";
}

// A folder that may be listed but not searched (r without x): its files are
// named, but none can be opened. Permission bits need a user other than root.
TEST(CliBatch, FolderThatCannotBeSearchedIsAFailure) {
  TempDir dir;
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(dir.Path().c_str(), testing::kUnprivilegedId, testing::kUnprivilegedId), 0);
  }
  const std::string a = dir / "d/a.txt";
  const std::string z = dir / "d/z.txt";
  const std::string locked = dir / "d/locked";
  const std::string message = "Cannot open folder \"" + locked + "\". " + ErrorReason(EACCES);
  const std::string seen = testing::RunUnprivileged([&] {
    ::mkdir((dir / "d").c_str(), 0700);
    ::mkdir(locked.c_str(), 0700);
    WriteFile(a, "old");
    WriteFile(z, "old");
    WriteFile(locked + "/x.txt", "old");
    ::chmod(locked.c_str(), 0600);
    std::string outcomes = Outcome(Cli({"-R", "-f", "old", "-r", "new", dir / "d"}), {a, z});
    outcomes += Outcome(Cli({"-R", "--json", "-f", "old", "-r", "new", dir / "d"}), {a});
    // Chosen by name or not, a folder that cannot be searched is reported.
    outcomes += Outcome(Cli({"-R", "--keep-going", "-q", "--include", "*.txt", "-f", "old", "-r", "new", dir / "d"}),
                        {a, z});
    return outcomes;
  });
  EXPECT_EQ(seen,
            "exit 1\nout:\nerr:\nquennow-cli: " + message + "\n" + a + ": old\n" + z + ": old\n--\n" +
            "exit 1\nout:\n{\"path\":\"" + locked + "\",\"status\":\"failed\",\"message\":\"Cannot open folder \\\"" +
                locked + "\\\". " + ErrorReason(EACCES) + "\"}\nerr:\nquennow-cli: " + message + "\n" + a + ": old\n--\n" +
            "exit 1\nout:\nOK\t" + a + "\nOK\t" + z + "\nerr:\nquennow-cli: " + message + "\n" + a +
                ": new (backup)\n" + z + ": new (backup)\n--\n");
}

// A folder deeper than the system's limit on a path's length: what lies
// beyond it cannot be reached by its path, and is reported, not passed over.
TEST(CliBatch, PathOverTheSystemsLimitIsAFailure) {
  TempDir dir;
  struct RemoveDeepTree {  // std::filesystem cannot remove it: rm walks by descriptors
    std::string path;
    ~RemoveDeepTree() { (void)!std::system(("rm -rf '" + path + "'").c_str()); }
  } cleanup{dir / "d"};
  ASSERT_EQ(::mkdir((dir / "d").c_str(), 0700), 0);
  WriteFile(dir / "d/a.txt", "old");
  const std::string name(250, 'n');
  std::string path = dir / "d";
  std::string tooLong;  // the first path the system refuses
  int folder = ::open(path.c_str(), O_DIRECTORY | O_RDONLY);
  while (path.size() < PATH_MAX + 600) {
    ASSERT_EQ(::mkdirat(folder, name.c_str(), 0700), 0);
    const int next = ::openat(folder, name.c_str(), O_DIRECTORY | O_RDONLY);
    ::close(folder);
    folder = next;
    ASSERT_GE(folder, 0);
    path += "/" + name;
    if (tooLong.empty() && path.size() >= PATH_MAX) tooLong = path;
  }
  const int deep = ::openat(folder, "deep.txt", O_CREAT | O_WRONLY, 0600);
  ASSERT_EQ(::write(deep, "old", 3), 3);
  ::close(deep);
  ::close(folder);
  const std::string message = "quennow-cli: Cannot open file \"" + tooLong + "\". " + ErrorReason(ENAMETOOLONG) + "\n";

  const CliResult stopped = Cli({"-R", "-f", "old", "-r", "new", dir / "d"});
  EXPECT_EQ(stopped.exit, 1);
  EXPECT_EQ(stopped.out, "");
  EXPECT_EQ(stopped.err, message);
  EXPECT_EQ(*ReadFile(dir / "d/a.txt"), "old");
  EXPECT_FALSE(Exists(dir / "d/a.txt.bak"));

  const CliResult going = Cli({"-R", "--keep-going", "-q", "-f", "old", "-r", "new", dir / "d"});
  EXPECT_EQ(going.exit, 1);
  EXPECT_EQ(going.out, "OK\t" + (dir / "d/a.txt") + "\n");
  EXPECT_EQ(going.err, message);
  EXPECT_EQ(*ReadFile(dir / "d/a.txt"), "new");
}

TEST(CliBatch, WithoutRecursiveAFolderFailsLikeAnyUnopenableFile) {
  Tree tree;
  const CliResult r = Cli({tree / "d"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find("Is a directory"), std::string::npos);
}

TEST(CliBatch, KeepGoingFinishesTheListAndNamesTheFailures) {
  TempDir dir;
  WriteFile(dir / "1", "a");
  WriteFile(dir / "3", "a");
  const CliResult r = Cli({"--keep-going", "-f", "a", "-r", "b", dir / "1", dir / "2", dir / "3"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.out, "OK\t" + (dir / "1") + "\nOK\t" + (dir / "3") + "\n");
  EXPECT_EQ(*ReadFile(dir / "3"), "b");
  EXPECT_NE(r.err.find("quennow-cli: 2 files written, 0 unchanged, 2 occurrences, 0 converted, 1 failed"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("quennow-cli: failed: " + (dir / "2") + "\n"), std::string::npos);
}

TEST(CliBatch, RestorePutsTheBackupBackAndFreesItsName) {
  TempDir dir;
  WriteFile(dir / "f.txt", "before");
  ASSERT_EQ(Cli({"-f", "before", "-r", "after", dir / "f.txt"}).exit, 0);
  const CliResult preview = Cli({"--restore", "-n", dir / "f.txt"});
  EXPECT_EQ(preview.out, "WOULD RESTORE\t" + (dir / "f.txt") + "\n");
  EXPECT_EQ(*ReadFile(dir / "f.txt"), "after");
  const CliResult r = Cli({"--restore", dir / "f.txt"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "RESTORED\t" + (dir / "f.txt") + "\n");
  EXPECT_EQ(*ReadFile(dir / "f.txt"), "before");
  EXPECT_FALSE(Exists(dir / "f.txt.bak"));
  // Nothing left to restore: an error for that file.
  const CliResult again = Cli({"--restore", dir / "f.txt"});
  EXPECT_EQ(again.exit, 1);
  EXPECT_EQ(again.err, "quennow-cli: Cannot restore file \"" + (dir / "f.txt") + "\" from \"" + (dir / "f.txt.bak") +
                           "\". No such file or directory\n");
}

// A restore over a folder takes the files that have backups, and puts back
// a backup a run made whose file is gone (e.txt, as a kill between the
// renames leaves it), never a user's own (c.txt.bak); it says how many
// first, and keeps what it undoes.
TEST(CliBatch, RecursiveRestoreUndoesWhatHasBackups) {
  Tree tree;
  WriteFile(tree / "d/e.txt", "old");
  ASSERT_EQ(Cli({"-R", "--include", "b.txt", "--include", "e.txt", "-f", "old", "-r", "new", tree / "d"}).exit, 0);
  ASSERT_EQ(::unlink((tree / "d/e.txt").c_str()), 0);
  const CliResult r = Cli({"--restore", "-R", tree / "d"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "RESTORED\t" + (tree / "d/b.txt") + "\nRESTORED\t" + (tree / "d/e.txt") + "\n");
  EXPECT_EQ(r.err, "quennow-cli: 2 files to restore\n");
  EXPECT_EQ(*ReadFile(tree / "d/b.txt"), "old");
  EXPECT_EQ(*ReadFile(tree / "d/b.txt.bak.undone"), "new");
  EXPECT_EQ(*ReadFile(tree / "d/e.txt"), "old");
  EXPECT_FALSE(Exists(tree / "d/e.txt.bak"));
  EXPECT_FALSE(Exists(tree / "d/c.txt"));
  EXPECT_EQ(*ReadFile(tree / "d/c.txt.bak"), "old");
}

// The newest backup is a hard link of the file: the restore says there is
// nothing to restore and changes nothing, in every form of output.
TEST(CliBatch, RestoreOfAHardLinkedBackupSaysThereIsNothingToRestore) {
  TempDir dir;
  WriteFile(dir / "f.txt", "same");
  ASSERT_EQ(::link((dir / "f.txt").c_str(), (dir / "f.txt.bak").c_str()), 0);
  const std::string message = "quennow-cli: Nothing to restore for \"" + (dir / "f.txt") + "\": its newest backup \"" +
                              (dir / "f.txt.bak") + "\" is the same file under a second name\n";
  for (const bool dryRun : {true, false}) {
    std::vector<std::string> args = {"--restore", dir / "f.txt"};
    if (dryRun) args.push_back("-n");
    const CliResult r = Cli(args);
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, "NOTHING TO RESTORE\t" + (dir / "f.txt") + "\n");
    EXPECT_EQ(r.err, message);
  }
  const CliResult json = Cli({"--restore", "--json", dir / "f.txt"});
  EXPECT_NE(json.out.find("\"status\":\"nothing-to-restore\""), std::string::npos) << json.out;
  EXPECT_EQ(testing::NamesInFolder(dir), (std::set<std::string>{"f.txt", "f.txt.bak"}));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "f.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_nlink, 2u);
}

// --restore --sync flushes the restored file and the folder's names; a
// flush that fails is reported.
TEST(CliBatch, DurableRestoreFlushesTheFileAndItsFolder) {
  class CountedSync : public testing::FaultySystemCalls {
   public:
    int syncs = 0;
    int failWith = 0;
    int Fsync(int fd) override {
      ++syncs;
      if (failWith == 0) return SystemCalls::Fsync(fd);
      errno = failWith;
      return -1;
    }
  };
  TempDir dir;
  WriteFile(dir / "f.txt", "before");
  ASSERT_EQ(Cli({"-f", "before", "-r", "after", dir / "f.txt"}).exit, 0);
  CountedSync sys;
  const CliResult r = Cli({"--restore", "--sync", dir / "f.txt"}, sys);
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(sys.syncs, 2);
  EXPECT_EQ(*ReadFile(dir / "f.txt"), "before");

  ASSERT_EQ(Cli({"-f", "before", "-r", "after", dir / "f.txt"}).exit, 0);
  CountedSync failing;
  failing.failWith = EIO;
  const CliResult failed = Cli({"--restore", "--sync", dir / "f.txt"}, failing);
  EXPECT_EQ(failed.exit, 1);
  EXPECT_EQ(failed.err, "quennow-cli: Stream write error \"" + (dir / "f.txt") + "\". " + ErrorReason(EIO) + "\n");
}

TEST(CliBatch, RestoreTakesNoReplacement) {
  EXPECT_EQ(Cli({"--restore", "-f", "a", "x"}).exit, 2);
}

// Where stdout and stderr share one terminal, no OK line may run into the
// progress line: it is cleared before anything else is printed.
TEST(CliBatch, ProgressIsClearedBeforeEachLine) {
  TempDir dir;
  WriteFile(dir / "1", "a");
  WriteFile(dir / "2", "a");
  std::ostringstream both;
  ASSERT_EQ(RunCli({{dir / "1", dir / "2"}}, both, both, {true, false}), 0);
  const std::string shown = both.str();
  EXPECT_NE(shown.find("[1/2] " + (dir / "1")), std::string::npos) << shown;
  for (std::size_t p = shown.find("OK\t"); p != std::string::npos; p = shown.find("OK\t", p + 1)) {
    EXPECT_TRUE(p >= 4 && shown.compare(p - 4, 4, "\r\x1b[K") == 0) << shown;
  }
  // A dumb terminal, or -q: no progress line at all.
  std::ostringstream dumb;
  ASSERT_EQ(RunCli({{dir / "1", dir / "2"}}, dumb, dumb, {true, true}), 0);
  EXPECT_EQ(dumb.str().find('\x1b'), std::string::npos) << dumb.str();
  std::ostringstream quiet;
  ASSERT_EQ(RunCli({{"-q", dir / "1", dir / "2"}}, quiet, quiet, {true, false}), 0);
  EXPECT_EQ(quiet.str(), "OK\t" + (dir / "1") + "\nOK\t" + (dir / "2") + "\n");
}

TEST(CliBatch, VerboseCountsEachFile) {
  TempDir dir;
  WriteFile(dir / "f", "aXaXa");
  const CliResult r = Cli({"-v", "-f", "a", "-r", "b", dir / "f"});
  EXPECT_EQ(r.err, (dir / "f") + ": 3 replaced\n");
}

struct ParseCase {
  const char* name;
  std::vector<std::string> args;  // FILE is replaced by a file holding "abc"
  int exit;
  std::string content;  // the file afterwards
};

class OptionSpellings : public ::testing::TestWithParam<ParseCase> {};

TEST_P(OptionSpellings, AreTakenAsUnixToolsTakeThem) {
  TempDir dir;
  WriteFile(dir / "f", "abc");
  std::vector<std::string> args = GetParam().args;
  for (std::string& a : args) {
    if (a == "FILE") a = dir / "f";
  }
  EXPECT_EQ(Cli(args).exit, GetParam().exit);
  EXPECT_EQ(*ReadFile(dir / "f"), GetParam().content);
}

INSTANTIATE_TEST_SUITE_P(
    CliBatch, OptionSpellings,
    ::testing::Values(ParseCase{"AttachedShortValues", {"-fb", "-rX", "FILE"}, 0, "aXc"},
                      ParseCase{"LongWithEquals", {"--find=b", "--replace=", "FILE"}, 0, "ac"},
                      ParseCase{"ExportAnyCase", {"-e", "UTF-8", "FILE"}, 0, "abc"},
                      ParseCase{"ExportCp936", {"--export=CP936", "FILE"}, 0, "abc"},
                      ParseCase{"UnknownExport", {"-e", "latin1", "FILE"}, 2, "abc"},
                      ParseCase{"FlagWithValue", {"--dry-run=yes", "FILE"}, 2, "abc"},
                      ParseCase{"ShortHelp", {"-h", "FILE"}, 0, "abc"},
                      ParseCase{"ShortVersion", {"-V"}, 0, "abc"},
                      ParseCase{"DashAloneIsAFile", {"-f", "b", "-r", "X", "FILE", "-"}, 1, "aXc"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DisplayCase {
  const char* name;
  std::string text;
  std::string shown;
};

class DisplayCases : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayCases, ShowBytesThatAreNotUtf8) { EXPECT_EQ(EscapeForDisplay(GetParam().text), GetParam().shown); }

INSTANTIATE_TEST_SUITE_P(CliBatch, DisplayCases,
                         ::testing::Values(DisplayCase{"Utf8Kept", "测试/a b.txt", "测试/a b.txt"},
                                           DisplayCase{"GbkBytes", Hex("B2 E2 CA D4"), "\\xB2\\xE2\\xCA\\xD4"},
                                           DisplayCase{"ControlCharacters", "a\nb\x1b", "a\\x0Ab\\x1B"},
                                           DisplayCase{"C1Control", "a\u009Bb", "a\\xC2\\x9Bb"},
                                           DisplayCase{"BackslashKept", "C:\\a\\b", "C:\\a\\b"},
                                           // A right-to-left override would turn "txt.exe" around.
                                           DisplayCase{"DirectionOverride", "a\u202Etxt.exe", "a<U+202E>txt.exe"},
                                           DisplayCase{"ZeroWidthSpace", "a\u200Bb", "a<U+200B>b"},
                                           DisplayCase{"NoBreakSpace", "a\u00A0b", "a<U+00A0>b"},
                                           DisplayCase{"VisibleNonAsciiKept", "\u00E9\u4E2D\U0001F600",
                                                       "\u00E9\u4E2D\U0001F600"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quennow
