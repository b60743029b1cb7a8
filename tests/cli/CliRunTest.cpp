#include "CliRun.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <sstream>
#include <vector>

#include "FailureText.h"
#include "TempDir.h"

namespace quennow {
namespace {

using testing::Exists;
using testing::Hex;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

struct CliResult {
  int exit;
  std::string out;
  std::string err;
};

CliResult Cli(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int exit = RunCli(args, out, err);
  return {exit, out.str(), err.str()};
}

TEST(Cli, ReplacesAndReportsEachFile) {
  TempDir dir;
  WriteFile(dir / "a.txt", Hex("D6 D0 CE C4"));  // 中文 in GBK
  WriteFile(dir / "b.txt", Hex("EF BB BF E4 B8 AD E6 96 87"));
  const CliResult r = Cli({"-f", "中文", "-r", "X", dir / "a.txt", "--replace=Y", dir / "b.txt"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "OK\t" + (dir / "a.txt") + "\nOK\t" + (dir / "b.txt") + "\n已转换替换完毕\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(*ReadFile(dir / "a.txt"), "Y");
  EXPECT_EQ(*ReadFile(dir / "b.txt"), "Y");
}

TEST(Cli, ExportFormats) {
  TempDir dir;
  WriteFile(dir / "g", Hex("D6 D0"));
  WriteFile(dir / "u", Hex("EF BB BF E4 B8 AD"));
  EXPECT_EQ(Cli({"-e", "utf8", dir / "g"}).exit, 0);
  EXPECT_EQ(Cli({"--export", "gbk", dir / "u"}).exit, 0);
  EXPECT_EQ(*ReadFile(dir / "g"), Hex("E4 B8 AD"));
  EXPECT_EQ(*ReadFile(dir / "u"), Hex("D6 D0"));
}

TEST(Cli, FailureStopsTheRunWithExit1) {
  TempDir dir;
  WriteFile(dir / "1", "a");
  WriteFile(dir / "3", "a");
  const CliResult r = Cli({"-f", "a", "-r", "b", dir / "1", dir / "2", dir / "3"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.out, "OK\t" + (dir / "1") + "\n");
  EXPECT_EQ(r.err, "Cannot open file \"" + (dir / "2") + "\". " + ErrorReason(ENOENT) + "\n");
  EXPECT_EQ(*ReadFile(dir / "3"), "a");
}

TEST(Cli, DoubleDashMakesEverythingAFile) {
  TempDir dir;
  testing::CurrentDirectory cd(dir.Path());
  WriteFile("-f", "a");
  const CliResult r = Cli({"-f", "a", "-r", "b", "--", "-f"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(*ReadFile(dir / "-f"), "b");
}

TEST(Cli, CodePageOption) {
  TempDir dir;
  WriteFile(dir / "f", Hex("E9"));  // é in 1252
  EXPECT_EQ(Cli({"--codepage", "1252", "-e", "utf8", dir / "f"}).exit, 0);
  EXPECT_EQ(*ReadFile(dir / "f"), Hex("C3 A9"));
}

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
  for (std::string& a : args) {
    if (a == "FILE") a = dir / "f";
  }
  const CliResult r = Cli(args);
  EXPECT_EQ(r.exit, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "quennow-cli: " + GetParam().reason);
  EXPECT_NE(r.err.find("Usage: quennow-cli"), std::string::npos);
  EXPECT_EQ(*ReadFile(dir / "f"), "a");
  EXPECT_FALSE(Exists(dir / "f.bak"));
}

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
        UsageCase{"SearchNotInCodePage", {"-f", "a\u0E01", "FILE"},
                  "the search text holds U+0E01, which code page 936 cannot hold"},
        UsageCase{"ReplacementNotInCodePage", {"-f", "a", "-r", "\U0001F600", "FILE"},
                  "the replacement text holds U+1F600, which code page 936 cannot hold"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cli, HelpAndVersionTouchNothing) {
  const CliResult help = Cli({"--help"});
  EXPECT_EQ(help.exit, 0);
  EXPECT_NE(help.out.find("Usage: quennow-cli"), std::string::npos);
  const CliResult version = Cli({"--version"});
  EXPECT_EQ(version.exit, 0);
  EXPECT_EQ(version.out, "quennow-cli 1.0.0.0\n");
}

#ifndef _WIN32
// The built program itself, as scripts call it (on Windows scripts/test-windows.sh
// runs quennow-cli.exe under Wine).
// The built program itself, as scripts call it.
TEST(CliBinary, ExitCodesAndStreams) {
  TempDir dir;
  WriteFile(dir / "a.txt", "abc");
  const std::string cli = QUENNOW_CLI_PATH;
  const std::string run = "cd '" + dir.Path().string() + "' && '" + cli + "' -f b -r X a.txt >out 2>err";
  EXPECT_EQ(std::system(run.c_str()), 0);
  EXPECT_EQ(*ReadFile(dir / "out"), "OK\ta.txt\n已转换替换完毕\n");
  EXPECT_EQ(*ReadFile(dir / "a.txt"), "aXc");
  const std::string fail = "cd '" + dir.Path().string() + "' && '" + cli + "' none.txt >out 2>err";
  const int status = std::system(fail.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadFile(dir / "err")->rfind("Cannot open file \"" + (dir / "none.txt") + "\". ", 0), 0u);
  const std::string usage = "'" + cli + "' 2>/dev/null";
  EXPECT_EQ(WEXITSTATUS(std::system(usage.c_str())), 2);
}

#endif

}  // namespace
}  // namespace quennow
