/*
 * Runs quennow-cli and checks its exit code, its two streams and the bytes it leaves on disk. The
 * Cli suites call RunCli inside the test process, which lets a test hand in a stream or a set of
 * system calls that fails on demand. The CliBinary suite starts the built program, for what needs
 * a process of its own: signals, a terminal, a memory limit, a locale. In the runs here exit 0
 * means done, 1 means the run failed, perhaps after some files were finished, and 2 means the
 * arguments were refused with the files untouched.
 */
#include "CliRun.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include <cstdlib>
#include <new>
#include <sstream>
#include <streambuf>
#include <vector>

#include "FailureText.h"
#include "CodePages.h"
#include "FaultySystemCalls.h"
#include "CliInProcess.h"
#include "TempDir.h"
#ifndef _WIN32
#include "SocketFile.h"
#include "TestLocale.h"
#endif

namespace quennow {
namespace {

using testing::Exists;
using testing::Hex;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

using testing::Cli;
using testing::CliResult;

// Standard output on a full disk: takes nothing.
class FullBuffer : public std::streambuf {
 protected:
  // End-of-file is how a stream buffer reports a failed write. The ostream above it sets badbit
  // and stays silent, so the loss shows only to a caller that checks the stream's state.
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// The second file comes after --replace=Y, yet both files get the replacement: options hold for
// the whole run wherever they stand. One UTF-8 search text matches the GBK bytes in a.txt and the
// UTF-8 bytes in b.txt.
TEST(Cli, ReplacesAndReportsEachFile) {
  TempDir dir;
  WriteFile(dir / "a.txt", Hex("D6 D0 CE C4"));  // 中文 in GBK
  WriteFile(dir / "b.txt", Hex("EF BB BF E4 B8 AD E6 96 87"));
  const CliResult r = Cli({"-f", "中文", dir / "a.txt", "--replace=Y", dir / "b.txt"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "OK\t" + (dir / "a.txt") + "\nOK\t" + (dir / "b.txt") + "\n已转换替换完毕\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(*ReadFile(dir / "a.txt"), "Y");
  // b.txt began with the mark EF BB BF; a result of one byte shows that the mark is not written
  // back.
  EXPECT_EQ(*ReadFile(dir / "b.txt"), "Y");
}

// The same character goes both ways, D6 D0 to E4 B8 AD and back, with no text to find: an export
// format alone is enough to rewrite a file.
TEST(Cli, ExportFormats) {
  TempDir dir;
  WriteFile(dir / "g", Hex("D6 D0"));
  WriteFile(dir / "u", Hex("EF BB BF E4 B8 AD"));
  EXPECT_EQ(Cli({"-e", "utf8", dir / "g"}).exit, 0);
  EXPECT_EQ(Cli({"--export", "gbk", dir / "u"}).exit, 0);
  EXPECT_EQ(*ReadFile(dir / "g"), Hex("E4 B8 AD"));
  EXPECT_EQ(*ReadFile(dir / "u"), Hex("D6 D0"));
}

// The missing file stands between two good ones, so work done before the failure (1) can be told
// from work never started (3). The closing line is absent from the output as well.
TEST(Cli, FailureStopsTheRunWithExit1) {
  TempDir dir;
  WriteFile(dir / "1", "a");
  WriteFile(dir / "3", "a");
  const CliResult r = Cli({"-f", "a", "-r", "b", dir / "1", dir / "2", dir / "3"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.out, "OK\t" + (dir / "1") + "\n");
  EXPECT_EQ(r.err, "quennow-cli: Cannot open file \"" + (dir / "2") + "\". " + ErrorReason(ENOENT) + "\n");
  EXPECT_EQ(*ReadFile(dir / "3"), "a");
}

TEST(Cli, OutputThatCannotBeWrittenEndsTheRunWithExit1) {
  TempDir dir;
  WriteFile(dir / "1", "a");
  WriteFile(dir / "2", "a");
  FullBuffer full;
  std::ostream out(&full);
  std::ostringstream err;
  EXPECT_EQ(RunCli(std::vector<std::string>{"-f", "a", "-r", "b", dir / "1", dir / "2"}, out, err), 1);
  EXPECT_EQ(err.str(), "quennow-cli: Cannot write standard output\n");
  // The file whose line was lost is done; the run stopped after it.
  EXPECT_EQ(*ReadFile(dir / "1"), "b");
  EXPECT_EQ(*ReadFile(dir / "2"), "a");
  // A backup of the second file would mean that work on it had begun.
  EXPECT_FALSE(Exists(dir / "2.bak"));
  for (const char* option : {"--version", "--help"}) {
    // A new ostream for each option: one that has failed keeps its badbit and would make the next
    // write fail by itself.
    std::ostream lost(&full);
    std::ostringstream reason;
    EXPECT_EQ(RunCli(std::vector<std::string>{option}, lost, reason), 1) << option;
    EXPECT_EQ(reason.str(), "quennow-cli: Cannot write standard output\n") << option;
  }
}

// Failures that are not the engine's own read as the window shows them.
TEST(Cli, OutOfMemoryAndUnknownFailuresHaveTheWindowsText) {
  // Throws from the call that opens a file, so the exception starts deep in the run and has to
  // come out of RunCli as a message and an exit code. Set raise before the run, since Openat calls
  // it without a check.
  class Throwing : public testing::FaultySystemCalls {
   public:
    void (*raise)() = nullptr;
    int Openat(int, const char*, int, mode_t) override {
      raise();
      // Only satisfies the return type: both functions used as raise throw first.
      return -1;
    }
  };
  struct Case {
    void (*raise)();
    const char* shown;
  };
  // The int is not derived from std::exception, so only a catch-all handler can turn it into text.
  for (const Case c : {Case{[] { throw std::bad_alloc(); }, "quennow-cli: Out of memory\n"},
                       Case{[] { throw 42; }, "quennow-cli: Unknown failure\n"}}) {
    TempDir dir;
    WriteFile(dir / "f", "a");
    Throwing sys;
    sys.raise = c.raise;
    const CliResult r = Cli({"-f", "a", "-r", "b", dir / "f"}, sys);
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.err, c.shown);
    EXPECT_EQ(*ReadFile(dir / "f"), "a");
  }
}

// The same two characters appear twice: before "--" they are the option, after it the name of a
// file.
TEST(Cli, DoubleDashMakesEverythingAFile) {
  TempDir dir;
  // The file has to be named by a bare "-f". With the folder in front the argument would no longer
  // begin with a dash, and the test would prove nothing.
  testing::CurrentDirectory cd(dir.Path());
  WriteFile("-f", "a");
  const CliResult r = Cli({"-f", "a", "-r", "b", "--", "-f"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(*ReadFile(dir / "-f"), "b");
}

// E9 is a lead byte in code page 936 and has no second byte here, so only the switch makes the
// file readable: E9 is U+00E9, which is C3 A9 in UTF-8.
TEST(Cli, CodePageOption) {
  TempDir dir;
  WriteFile(dir / "f", Hex("E9"));  // é in 1252
  EXPECT_EQ(Cli({"--codepage", "1252", "-e", "utf8", dir / "f"}).exit, 0);
  EXPECT_EQ(*ReadFile(dir / "f"), Hex("C3 A9"));
}

// GB18030 text (U+0080 and U+20000 in four bytes each, a digit, a hanzi)
// goes to UTF-8 and back byte for byte, and a digit or a character beyond
// U+FFFF is found only as a whole character.
TEST(Cli, Gb18030CodePage) {
  if (!testing::HasGb18030()) GTEST_SKIP() << testing::kNoGb18030;
  TempDir dir;
  // In order: U+0080 (81 30 81 30), the digit 0 (30), 中 (D6 D0), U+20000 (95 32 82 36) and a
  // newline. The byte 30 also occurs twice inside the first character.
  const std::string gb = Hex("81 30 81 30 30 D6 D0 95 32 82 36 0A");
  WriteFile(dir / "f", gb);
  CliResult r = Cli({"--codepage", "54936", "-e", "utf8", dir / "f"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(*ReadFile(dir / "f"), Hex("C2 80 30 E4 B8 AD F0 A0 80 80 0A"));
  // With code page 54936 the format "gbk" writes that page's bytes, four-byte characters included;
  // otherwise the file could not come back equal to gb.
  r = Cli({"--codepage", "54936", "-e", "gbk", dir / "f"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(*ReadFile(dir / "f"), gb);
  // Of the three bytes 30 only the digit becomes 23. A search by bytes would also have broken the
  // first character into 81 23 81 23.
  r = Cli({"--codepage", "54936", "-f", "0", "-r", "#", dir / "f"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(*ReadFile(dir / "f"), Hex("81 30 81 30 23 D6 D0 95 32 82 36 0A"));
  // Works on the result of the step before, hence the 23 still in the expected bytes. The four
  // bytes 95 32 82 36 shrink to the single byte 58.
  r = Cli({"--codepage", "54936", "-f", "\U00020000", "-r", "X", dir / "f"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(*ReadFile(dir / "f"), Hex("81 30 81 30 23 D6 D0 58 0A"));
}

// 84 31 95 33 is GB18030's mark: read as one and dropped, as the UTF-8 mark is.
TEST(Cli, Gb18030Mark) {
  if (!testing::HasGb18030()) GTEST_SKIP() << testing::kNoGb18030;
  TempDir dir;
  WriteFile(dir / "f", Hex("84 31 95 33 D6 D0"));
  const CliResult r = Cli({"--codepage", "54936", "-e", "utf8", dir / "f"});
  EXPECT_EQ(r.exit, 0) << r.err;
  // Had the mark been kept as a character, EF BB BF would stand before these three bytes.
  EXPECT_EQ(*ReadFile(dir / "f"), Hex("E4 B8 AD"));
}

// Read as GBK, a GB18030 file is refused with the switch that reads it; a
// file that neither reads is refused as before.
TEST(Cli, Gb18030FileUnderGbkNamesTheSwitch) {
  if (!testing::HasGb18030()) GTEST_SKIP() << testing::kNoGb18030;
  TempDir dir;
  WriteFile(dir / "gb", Hex("D6 D0 0A 81 30 81 30"));
  WriteFile(dir / "bad", Hex("D6 D0 0A 81 30 41"));
  CliResult r = Cli({"-e", "utf8", dir / "gb"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find("bytes 81 30 at line 2, column 1 are no character of code page 936; it reads as GB18030: "
                       "use --codepage 54936\n"),
            std::string::npos)
      << r.err;
  r = Cli({"-e", "utf8", dir / "bad"});
  EXPECT_EQ(r.exit, 1);
  // The newline straight after 936 is part of the check: it proves that no advice to switch code
  // pages follows.
  EXPECT_NE(r.err.find("bytes 81 30 at line 2, column 1 are no character of code page 936\n"), std::string::npos)
      << r.err;
  EXPECT_EQ(*ReadFile(dir / "gb"), Hex("D6 D0 0A 81 30 81 30"));
  // 部首：⺁: a radical that code page 936 has only as a private-use character.
  WriteFile(dir / "radical", Hex("B2 BF CA D7 A3 BA FE 50 0A"));
  r = Cli({"-e", "utf8", dir / "radical"});
  EXPECT_EQ(r.exit, 1);
  // Columns count characters, not bytes: three two-byte characters come first, so FE 50 is at
  // column 4 although it starts at the seventh byte.
  EXPECT_NE(r.err.find("bytes FE 50 at line 1, column 4 are U+2E81 \"\xE2\xBA\x81\" in GB18030 and a private-use "
                       "character in code page 936; it reads as GB18030: use --codepage 54936\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(*ReadFile(dir / "radical"), Hex("B2 BF CA D7 A3 BA FE 50 0A"));
  r = Cli({"--codepage", "54936", "-e", "utf8", dir / "radical"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(*ReadFile(dir / "radical"), "\xE9\x83\xA8\xE9\xA6\x96\xEF\xBC\x9A\xE2\xBA\x81\n");
}

// One refused command line. The name becomes part of the test's name, so it may hold only letters,
// digits and underscores; reason is the first line of standard error without the program's prefix.
struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  std::string reason;
};

class CliUsageCases : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CliUsageCases, RefusedWithExit2AndNothingTouched) {
  TempDir dir;
  WriteFile(dir / "f", "a");
  std::vector<std::string> args = GetParam().args;
  // The cases are built before any temporary folder exists, so they write FILE for the path, which
  // is filled in here. Only an argument that is exactly FILE is exchanged.
  for (std::string& a : args) {
    if (a == "FILE") a = dir / "f";
  }
  const CliResult r = Cli(args);
  EXPECT_EQ(r.exit, 2);
  EXPECT_EQ(r.out, "");
  // Only the first line is compared in full, because the usage text follows it.
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "quennow-cli: " + GetParam().reason);
  EXPECT_NE(r.err.find("Usage: quennow-cli"), std::string::npos);
  EXPECT_EQ(*ReadFile(dir / "f"), "a");
  EXPECT_FALSE(Exists(dir / "f.bak"));
}

// The file holds just "a", so each refusal comes from the arguments and not from its content. A
// lone C3 is a lead byte with nothing after it, hence invalid UTF-8. "93x" fails as a number,
// while 4242 is a number the platform has no code page for, so its message differs by system. 中 is
// refused under 1252 though other tests here find it under 936.
INSTANTIATE_TEST_SUITE_P(
    Cli, CliUsageCases,
    ::testing::Values(
        UsageCase{"NoFile", {"-f", "a"}, "no FILE given"},
        UsageCase{"UnknownOption", {"-x", "FILE"}, "unknown option '-x'"},
        UsageCase{"MissingValue", {"FILE", "-f"}, "option '-f' needs a value"},
        UsageCase{"BadFormat", {"-e", "latin", "FILE"}, "unknown export format 'latin' (use keep, gbk or utf8)"},
        UsageCase{"BadCodePageNumber", {"--codepage", "93x", "FILE"}, "bad code page '93x' (a number such as 936 or 1252)"},
#ifdef _WIN32
        UsageCase{"UnknownCodePage", {"--codepage", "4242", "FILE"}, "Unknown code page: Windows has no code page 4242"},
#else
        UsageCase{"UnknownCodePage", {"--codepage", "4242", "FILE"},
                  "Unknown code page: ICU has no converter \"windows-4242\""},
#endif
        UsageCase{"InvalidUtf8Search", {"-f", "\xC3", "-r", "b", "FILE"}, "the search text is not valid UTF-8"},
        // A replacement alone would rewrite every file unchanged, with a backup.
        UsageCase{"ReplaceWithoutFind", {"-r", "b", "FILE"}, "a replacement text needs a text to find (-f)"},
        UsageCase{"ReplaceWithEmptyFind", {"-f", "", "-r", "b", "FILE"}, "a replacement text needs a text to find (-f)"},
        UsageCase{"IncludeWithoutRecursive", {"--include", "*.txt", "FILE"},
                  "--include and --exclude choose files in folders: they need -R"},
        UsageCase{"ExcludeWithoutRecursive", {"--exclude=*.log", "FILE"},
                  "--include and --exclude choose files in folders: they need -R"},
        // The window's words for the same refusal.
        UsageCase{"SearchNotInCodePage", {"-f", "a\u0E01", "FILE"}, "原字符中含有代码页 936 无法表示的字符 U+0E01"},
        UsageCase{"ReplacementNotInCodePage", {"-f", "a", "-r", "\U0001F600", "FILE"},
                  "替换后字符中含有代码页 936 无法表示的字符 U+1F600"},
        UsageCase{"LatinPageRefusesChinese", {"--codepage", "1252", "-f", "中", "FILE"},
                  "原字符中含有代码页 1252 无法表示的字符 U+4E2D"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cli, HelpAndVersionTouchNothing) {
  const CliResult help = Cli({"--help"});
  EXPECT_EQ(help.exit, 0);
  EXPECT_NE(help.out.find("Usage: quennow-cli"), std::string::npos);
  const CliResult version = Cli({"--version"});
  EXPECT_EQ(version.exit, 0);
  // The version is compared in full, so this line has to change together with the program's
  // version.
  EXPECT_EQ(version.out, "quennow-cli 1.0.0.0\n");
}

#ifndef _WIN32
// What open() cannot read as a file: refused, never waited on, left as it is.
TEST(Cli, FifoAndSocketAreNotRegularFiles) {
  TempDir dir;
  // Nobody opens the other end, so a plain blocking open for reading would hang the test instead
  // of failing it.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const std::string socketPath = dir / "sock";
  testing::MakeSocketFile(socketPath);
  for (const std::string& path : {dir / "fifo", socketPath}) {
    const CliResult r = Cli({"-f", "a", "-r", "b", path});
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.err, "quennow-cli: Cannot open file \"" + path + "\". Not a regular file\n");
    EXPECT_FALSE(Exists(path + ".bak"));
  }
  struct stat st {};
  // lstat looks at the entry itself, so a regular file or a link put in the socket's place would
  // be noticed.
  ASSERT_EQ(::lstat(socketPath.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
}

// The built program itself, as scripts call it (on Windows scripts/test-windows.sh
// runs quennow-cli.exe under Wine).
struct ShellResult {
  int exit;
  std::string out;
  std::string err;
};

// Runs `command` in `dir` with the program as $CLI; stdout and stderr are
// caught in files unless the command redirects them itself.
ShellResult Shell(const TempDir& dir, const std::string& command) {
  // The braces make the redirection cover the whole command, pipelines included. CLI is a shell
  // variable that is not exported, so a command that starts another shell must export it first.
  const std::string run = "cd '" + dir.Path().string() + "' && CLI='" + QUENNOW_CLI_PATH + "' && { " + command +
                          "; } >.out 2>.err";
  const int status = std::system(run.c_str());
  // system() gives a wait status, which has to be decoded; -1 stands for a shell that did not exit
  // normally. The shell creates both files before the command runs, so they can be read even when
  // nothing was printed.
  ShellResult result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, *ReadFile(dir / ".out"), *ReadFile(dir / ".err")};
  ::unlink((dir / ".out").c_str());
  ::unlink((dir / ".err").c_str());
  return result;
}

TEST(CliBinary, ExitCodesAndStreams) {
  TempDir dir;
  WriteFile(dir / "a.txt", "abc");
  const ShellResult done = Shell(dir, "\"$CLI\" -f b -r X a.txt");
  EXPECT_EQ(done.exit, 0);
  EXPECT_EQ(done.out, "OK\ta.txt\n已转换替换完毕\n");
  EXPECT_EQ(*ReadFile(dir / "a.txt"), "aXc");
  const ShellResult failed = Shell(dir, "\"$CLI\" none.txt");
  EXPECT_EQ(failed.exit, 1);
  // The error gives the full path although the argument was relative; the OK line above repeats
  // the name as it was typed.
  EXPECT_EQ(failed.err, "quennow-cli: Cannot open file \"" + (dir / "none.txt") + "\". " + ErrorReason(ENOENT) + "\n");
  EXPECT_EQ(Shell(dir, "\"$CLI\"").exit, 2);
}

// The system looks up nosuchdir first and fails, though exists.txt is there. Folding
// "nosuchdir/.." away before opening would find the file and wrongly succeed.
TEST(CliBinary, DotDotIsNamedAsTried) {
  TempDir dir;
  WriteFile(dir / "exists.txt", "a");
  const ShellResult r = Shell(dir, "\"$CLI\" nosuchdir/../exists.txt");
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.err, "quennow-cli: Cannot open file \"" + (dir / "nosuchdir/../exists.txt") + "\". " + ErrorReason(ENOENT) + "\n");
  EXPECT_EQ(*ReadFile(dir / "exists.txt"), "a");
}

TEST(CliBinary, FullStandardOutputIsAFailure) {
  TempDir dir;
  WriteFile(dir / "a.txt", "abc");
  for (const std::string args : {"-f b -r X a.txt", "--version"}) {
    // This inner redirection wins over the one in Shell, so only standard error reaches its file.
    const ShellResult r = Shell(dir, "\"$CLI\" " + args + " >/dev/full");
    EXPECT_EQ(r.exit, 1) << args;
    EXPECT_EQ(r.err, "quennow-cli: Cannot write standard output. " + ErrorReason(ENOSPC) + "\n") << args;
  }
  EXPECT_EQ(*ReadFile(dir / "a.txt"), "aXc");
  EXPECT_EQ(*ReadFile(dir / "a.txt.bak"), "abc");
}

// `quennow-cli ... | head -1` once head has gone: standard output is a pipe
// that nobody reads, and the program starts with SIGPIPE as a shell leaves it.
TEST(CliBinary, ClosedPipeIsAFailureThatStopsTheRun) {
  TempDir dir;
  WriteFile(dir / "1", "a");
  WriteFile(dir / "2", "a");
  const std::string first = dir / "1";
  const std::string second = dir / "2";
  int ends[2];
  // The read end is closed before the fork, so no process holds a reader and the program's first
  // write to the pipe fails.
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  const int errFile = ::open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(errFile, 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // An ignored signal stays ignored across exec. Resetting it means that a program which leaves
    // SIGPIPE alone is killed here, which the WIFEXITED check below reports.
    std::signal(SIGPIPE, SIG_DFL);
    ::dup2(ends[1], STDOUT_FILENO);
    ::dup2(errFile, STDERR_FILENO);
    ::execl(QUENNOW_CLI_PATH, "quennow-cli", "-f", "a", "-r", "b", first.c_str(), second.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(ends[1]);
  ::close(errFile);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  // 127 here would mean that the program could not be started at all.
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(*ReadFile(dir / "err"), "quennow-cli: Cannot write standard output. " + ErrorReason(EPIPE) + "\n");
  // The file whose line was lost is done; the run stopped after it.
  EXPECT_EQ(*ReadFile(first), "b");
  EXPECT_EQ(*ReadFile(second), "a");
  EXPECT_FALSE(Exists(second + ".bak"));
}

// A name holding an escape sequence, on a real terminal (script(1) gives the
// program one) and into a pipe.
TEST(CliBinary, OnlyATerminalGetsNamesEscaped) {
  TempDir dir;
  WriteFile(dir / "e\x1b[31m.txt", "a");
  // script starts a shell of its own, which expands $CLI and the pattern; hence the export and the
  // single quotes. The pattern saves writing the escape byte in the command.
  const ShellResult onTerminal = Shell(dir, "export CLI; script -qec '\"$CLI\" -q -n e*.txt' /dev/null </dev/null");
  if (onTerminal.out.find("WOULD") == std::string::npos) GTEST_SKIP() << "no terminal from script(1): " << onTerminal.err;
  // The escape byte appears as the four characters \x1B. The terminal, not the program, turns the
  // final newline into \r\n.
  EXPECT_EQ(onTerminal.out, "WOULD\te\\x1B[31m.txt\tGBK, 0 occurrences, kept GBK, unchanged\r\n");
  const ShellResult piped = Shell(dir, "\"$CLI\" -q -n e*.txt | cat");
  EXPECT_EQ(piped.out, "WOULD\te\x1b[31m.txt\tGBK, 0 occurrences, kept GBK, unchanged\n");
}

// Files go through fixed buffers: a 256 MiB file (sparse, so it costs
// little disk) is replaced under a 64 MiB address-space limit.
TEST(CliBinary, FileLargerThanTheMemoryLimitIsProcessed) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "AddressSanitizer and ThreadSanitizer cannot start under an address-space limit";
#else
  constexpr off_t kSize = off_t{256} << 20;
  TempDir dir;
  WriteFile(dir / "big.txt", "a");
  // Growing the file fills it with zero bytes, so it holds a single "a". Since "b" is just as
  // long, the size must stay the same.
  ASSERT_EQ(::truncate((dir / "big.txt").c_str(), kSize), 0);
  // The limit is in KiB: 65536 KiB is 64 MiB. It is set in the shell that Shell starts, so the
  // test process keeps its own.
  const ShellResult r = Shell(dir, "ulimit -v 65536 && \"$CLI\" -f a -r b big.txt");
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.err, "");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "big.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, kSize);
  // The length is passed because a string built from the literal alone would end at the zero byte.
  EXPECT_EQ(ReadFile(dir / "big.txt")->substr(0, 2), std::string("b\0", 2));
  ASSERT_EQ(::stat((dir / "big.txt.bak").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, kSize);
#endif
}

// Under a GBK locale messages come in GBK, the system's reason among them;
// what GBK cannot show of a name is shown by its bytes. Standard output
// keeps the names' own bytes.
TEST(CliBinary, MessagesAreInTheLocalesCharacterSet) {
  testing::TestLocale locale("zh_CN", "GBK");
  if (!locale.Ok()) GTEST_SKIP() << "cannot make the locale zh_CN.GBK";
  TempDir dir;
  // The assignments stand before the program's name, so they hold for that one command; the
  // trailing space lets callers append arguments.
  const std::string under = "LOCPATH='" + locale.Folder() + "' LC_ALL=" + locale.Name() + " LANGUAGE= \"$CLI\" ";
  const ShellResult refused = Shell(dir, under + "-f 😀 a.txt");
  EXPECT_EQ(refused.exit, 2);
  // 原字符中含有代码页 936 无法表示的字符 U+1F600
  EXPECT_EQ(refused.err.substr(0, refused.err.find('\n')),
            "quennow-cli: " + Hex("D4 AD D7 D6 B7 FB D6 D0 BA AC D3 D0 B4 FA C2 EB D2 B3 20 39 33 36 20 CE DE B7 A8 B1 "
                                  "ED CA BE B5 C4 D7 D6 B7 FB 20 55 2B 31 46 36 30 30"));
  const ShellResult missing = Shell(dir, under + "中ก.txt");
  EXPECT_EQ(missing.exit, 1);
  // 中 exists in GBK and is shown as D6 D0. U+0E01 does not, so its UTF-8 bytes E0 B8 81 are
  // spelled out as text.
  const std::string name = dir / (Hex("D6 D0") + "\\xE0\\xB8\\x81.txt");
  EXPECT_EQ(missing.err.substr(0, missing.err.find("\". ") + 3), "quennow-cli: Cannot open file \"" + name + "\". ");
  // The C library may have no Chinese messages installed; its English reason is accepted then.
  if (missing.err.find("No such file") == std::string::npos) {
    EXPECT_EQ(missing.err.substr(missing.err.find("\". ") + 3), Hex("C3 BB D3 D0 C4 C7 B8 F6 CE C4 BC FE BB F2 C4 BF C2 BC") + "\n");  // 没有那个文件或目录
  }
  WriteFile(dir / "ก.txt", "a");
  EXPECT_EQ(Shell(dir, under + "-f a -r b ก.txt").out, "OK\tก.txt\n已转换替换完毕\n");
}

#endif

}  // namespace
}  // namespace quennow
