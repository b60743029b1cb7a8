// quennow-cli on files as people have them: Chinese prose saved by iconv as
// GBK, as UTF-8 with and without a mark, and as UTF-16 with its mark.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include "CliRun.h"
#include "CliInProcess.h"
#include "TempDir.h"

namespace quennow {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

const std::string kProse =
    "我们的中文笔记。\n"
    "旧公司的地址在北京，电话是 010-12345678。\n"
    "我中文很好，我们中文也好。\n";

using testing::Cli;
using testing::CliResult;

// The bytes iconv makes of a UTF-8 text in another encoding.
std::string Iconv(const TempDir& dir, const std::string& utf8, const std::string& to) {
  WriteFile(dir / "iconv-in", utf8);
  const std::string command =
      "iconv -f UTF-8 -t " + to + " '" + (dir / "iconv-in") + "' > '" + (dir / "iconv-out") + "'";
  if (std::system(command.c_str()) != 0) ADD_FAILURE() << command;
  return *ReadFile(dir / "iconv-out");
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size())) {
    text.replace(p, from.size(), to);
  }
  return text;
}

// Every occurrence is found in each encoding, the file keeps its encoding,
// and the backup holds the original bytes.
struct EncodingCase {
  const char* name;
  std::string iconvName;  // what iconv writes the file as
  std::string mark;       // what goes in front of it
};

class ReplaceInEachEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(ReplaceInEachEncoding, FindsEveryOccurrenceAndKeepsTheEncoding) {
  TempDir dir;
  const EncodingCase& c = GetParam();
  const std::string original = c.mark + Iconv(dir, kProse, c.iconvName);
  WriteFile(dir / "f.txt", original);
  const CliResult r = Cli({"-f", "中文", "-r", "汉语", dir / "f.txt"});
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(*ReadFile(dir / "f.txt"), c.mark + Iconv(dir, Replaced(kProse, "中文", "汉语"), c.iconvName));
  EXPECT_EQ(*ReadFile(dir / "f.txt.bak"), original);
}

INSTANTIATE_TEST_SUITE_P(Cli, ReplaceInEachEncoding,
                         ::testing::Values(EncodingCase{"Gbk", "GBK", ""},
                                           EncodingCase{"Utf8WithoutMark", "UTF-8", ""},
                                           EncodingCase{"Utf16WithMark", "UTF-16LE", "\xFF\xFE"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cli, MarkedUtf8LosesOnlyItsMark) {
  TempDir dir;
  WriteFile(dir / "f.txt", "\xEF\xBB\xBF" + kProse);
  ASSERT_EQ(Cli({"-f", "中文", "-r", "汉语", dir / "f.txt"}).exit, 0);
  EXPECT_EQ(*ReadFile(dir / "f.txt"), Replaced(kProse, "中文", "汉语"));
}

// Each export gives what iconv gives, and a second run changes nothing more.
struct ExportCase {
  const char* name;
  std::string iconvFrom;
  std::string mark;
  std::string format;
  std::string iconvTo;
};

class ExportEachEncoding : public ::testing::TestWithParam<ExportCase> {};

TEST_P(ExportEachEncoding, MatchesIconvAndIsStableWhenRunAgain) {
  TempDir dir;
  const ExportCase& c = GetParam();
  WriteFile(dir / "f.txt", c.mark + Iconv(dir, kProse, c.iconvFrom));
  const std::string expected = Iconv(dir, kProse, c.iconvTo);
  ASSERT_EQ(Cli({"-e", c.format, dir / "f.txt"}).exit, 0);
  EXPECT_EQ(*ReadFile(dir / "f.txt"), expected);
  ASSERT_EQ(Cli({"-e", c.format, dir / "f.txt"}).exit, 0);
  EXPECT_EQ(*ReadFile(dir / "f.txt"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cli, ExportEachEncoding,
    ::testing::Values(ExportCase{"GbkToUtf8", "GBK", "", "utf8", "UTF-8"},
                      ExportCase{"Utf8ToGbk", "UTF-8", "", "gbk", "GBK"},
                      ExportCase{"MarkedUtf8ToGbk", "UTF-8", "\xEF\xBB\xBF", "gbk", "GBK"},
                      ExportCase{"Utf16ToUtf8", "UTF-16LE", "\xFF\xFE", "utf8", "UTF-8"},
                      ExportCase{"Utf16ToGbk", "UTF-16LE", "\xFF\xFE", "gbk", "GBK"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cli, UnmarkedCodepageSwitchRestoresTheOldReading) {
  TempDir dir;
  WriteFile(dir / "f.txt", kProse);
  // Read as GBK bytes, the UTF-8 text holds no 中文 on its character boundaries.
  const CliResult r = Cli({"--unmarked-codepage", "-f", "我中文", "-r", "X", dir / "f.txt"});
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(*ReadFile(dir / "f.txt"), kProse);
  ASSERT_EQ(Cli({"-f", "我中文", "-r", "X", dir / "f.txt"}).exit, 0);
  EXPECT_EQ(*ReadFile(dir / "f.txt"), Replaced(kProse, "我中文", "X"));
}

// What cannot be carried whole is refused before the file moves.
struct RefusalCase {
  const char* name;
  std::string content;
  std::string format;
  std::string reason;
};

class ConversionRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ConversionRefusals, LeaveTheFileAsItWas) {
  TempDir dir;
  const RefusalCase& c = GetParam();
  WriteFile(dir / "f.txt", c.content);
  const CliResult r = Cli({"-e", c.format, dir / "f.txt"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find("Cannot convert file \"" + (dir / "f.txt") + "\" to " + c.reason), std::string::npos)
      << r.err;
  EXPECT_EQ(*ReadFile(dir / "f.txt"), c.content);
  EXPECT_FALSE(Exists(dir / "f.txt.bak"));
}

INSTANTIATE_TEST_SUITE_P(
    Cli, ConversionRefusals,
    ::testing::Values(
        RefusalCase{"ThaiToGbk", "中文\n第二行\nabc ก", "gbk",
                    "code page 936: U+0E01 \"ก\" at line 3, column 5 has no form in it"},
        RefusalCase{"HangulToGbk", "한", "gbk", "code page 936: U+D55C \"한\" at line 1, column 1 has no form in it"},
        RefusalCase{"EmojiToGbk", "笑😀", "gbk",
                    "code page 936: U+1F600 \"😀\" at line 1, column 2 has no form in it"},
        RefusalCase{"Gb18030OnlyToUtf8", "abcd\x81\x30\x89\x38", "utf8",
                    "UTF-8: bytes 81 30 at line 1, column 5 are no character of code page 936"},
        RefusalCase{"CutAfterLeadToUtf8", "\xD6\xD0\xCE", "utf8",
                    "UTF-8: byte CE at line 1, column 2 is no character of code page 936"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file taken for GBK by its first bytes that holds UTF-8 as well was
// converted into wrong characters, or kept as it was, with OK. Each run that
// converts it or writes it as GBK refuses it with status 1 and leaves it as
// it was.
TEST(Cli, FileReadTwoWaysIsRefused) {
  TempDir dir;
  std::string longProse;
  for (int i = 0; i < 100; ++i) longProse += kProse;
  // Every third character of the first lines loses its last byte.
  std::string damagedTop;
  for (std::size_t i = 0, character = 0; i < longProse.size();) {
    const std::size_t length = static_cast<unsigned char>(longProse[i]) >= 0xE0 ? 3 : 1;
    const bool lose = length == 3 && i < 150 && character++ % 3 == 0;
    damagedTop += longProse.substr(i, lose ? 2 : length);
    i += length;
  }
  struct Case {
    const char* name;
    std::string file;
    std::string said;
  };
  const Case cases[] = {
      {"a UTF-8 comment in GBK", Iconv(dir, kProse, "GBK") + "# 这是UTF-8注释\n" + Iconv(dir, kProse, "GBK"),
       "it holds text in two encodings: line 1 reads as code-page text, line 4 reads as UTF-8"},
      {"a GBK line on top of UTF-8", Iconv(dir, "# 这一行是用GBK写的注释，编码和下面不同\n", "GBK") + longProse,
       "it holds text in two encodings: line 1 reads as code-page text, line 2 reads as UTF-8"},
      {"UTF-8 damaged at its top", damagedTop,
       "it reads as UTF-8 damaged at 15 places, the first: bytes E6 88 at line 1, column 1 are no UTF-8 character, "
       "or as code-page text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir / "f.txt", c.file);
    for (const std::vector<std::string>& run : {std::vector<std::string>{"-e", "utf8"}, std::vector<std::string>{"-e", "gbk"},
                                                std::vector<std::string>{"-f", "中文", "-r", "汉语", "-e", "gbk"}}) {
      std::vector<std::string> args = run;
      args.push_back(dir / "f.txt");
      const CliResult r = Cli(args);
      EXPECT_EQ(r.exit, 1);
      EXPECT_NE(r.err.find("Cannot read file \"" + (dir / "f.txt") + "\": " + c.said), std::string::npos) << r.err;
      EXPECT_EQ(*ReadFile(dir / "f.txt"), c.file);
      EXPECT_FALSE(Exists(dir / "f.txt.bak"));
    }
  }
}

// Replaced alone, such a file was searched as GBK all through: the
// replacement changed the GBK part, missed the occurrences in the UTF-8
// part, or wrote a GBK character over UTF-8 bytes that read as GBK (在北 as
// 鍦ㄥ), and said OK. A run or preview that finds something refuses it.
TEST(Cli, FileReadTwoWaysIsRefusedByAReplacementAlone) {
  TempDir dir;
  std::string longProse, gbkProse;
  for (int i = 0; i < 100; ++i) longProse += kProse;
  for (int i = 0; i < 10; ++i) gbkProse += Iconv(dir, kProse, "GBK");
  struct Case {
    const char* name;
    std::string file;
    std::string astride;  // matches UTF-8 bytes read as GBK
    std::string said;
  };
  const Case cases[] = {
      {"a GBK line on top of UTF-8", Iconv(dir, "# 中文注释：这一行是用GBK写的，编码和下面不同\n", "GBK") + longProse,
       "鍦ㄥ", "line 1 reads as code-page text, line 2 reads as UTF-8"},
      {"a UTF-8 line in GBK", gbkProse + "# 这是UTF-8注释\n" + gbkProse, "杩欐",
       "line 1 reads as code-page text, line 31 reads as UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::vector<std::string>& run :
         {std::vector<std::string>{"-f", "中文", "-r", "汉语"}, std::vector<std::string>{"-n", "-f", "中文", "-r", "汉语"},
          std::vector<std::string>{"-f", c.astride, "-r", "亍"}}) {
      WriteFile(dir / "f.txt", c.file);
      std::vector<std::string> args = run;
      args.push_back(dir / "f.txt");
      const CliResult r = Cli(args);
      EXPECT_EQ(r.exit, 1);
      EXPECT_NE(r.err.find("Cannot read file \"" + (dir / "f.txt") + "\": it holds text in two encodings: " + c.said),
                std::string::npos)
          << r.err;
      EXPECT_TRUE(ReadFile(dir / "f.txt") == c.file);
      EXPECT_FALSE(Exists(dir / "f.txt.bak"));
    }
  }
}

TEST(Cli, InvisibleCharactersInTheTextsAreRefused) {
  TempDir dir;
  WriteFile(dir / "f.txt", "ab");
  for (const std::string invisible : {"\u200B", "\uFEFF", "\u00AD", "\U000E0001"}) {
    const CliResult find = Cli({"-f", "a" + invisible + "b", "-r", "X", dir / "f.txt"});
    EXPECT_EQ(find.exit, 2);
    const CliResult replace = Cli({"-f", "a", "-r", invisible, dir / "f.txt"});
    EXPECT_EQ(replace.exit, 2);
    EXPECT_NE(replace.err.find("替换后字符中含有代码页 936 无法表示的字符 U+"), std::string::npos) << replace.err;
  }
  EXPECT_EQ(*ReadFile(dir / "f.txt"), "ab");
  EXPECT_FALSE(Exists(dir / "f.txt.bak"));
}

}  // namespace
}  // namespace quennow
