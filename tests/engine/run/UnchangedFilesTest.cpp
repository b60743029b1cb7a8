// A file whose new bytes would be its old ones is left exactly as it is: no
// backup, no new inode, its times and other names kept; a run over it only
// reads. A file whose bytes change in any way (a mark dropped, one byte
// replaced) is still written with its backup.

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <string>

#include "CodePages.h"
#include "ConvertAll.h"
#include "FaultySystemCalls.h"
#include "ReplacementTable.h"
#include "TempDir.h"

namespace quennow {
namespace {

using testing::Exists;
using testing::Gbk;
using testing::Hex;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

constexpr std::size_t kBig = std::size_t{3} << 20;  // past what a run holds in memory

// Over 4 MiB: replaced by a table with a second thread, it is searched in
// pieces on both (TableInPieces.h).
constexpr std::size_t kBigForThreads = std::size_t{5} << 20;

struct UnchangedCase {
  const char* name;
  std::string content;
  RunSettings settings;
  bool changes;
  unsigned pieceJobs = 1;
};

RunSettings ByTable(std::vector<ReplacementPair> pairs) {
  RunSettings settings;
  settings.table = std::make_shared<ReplacementTable>(Gbk(), std::move(pairs));
  return settings;
}

std::string Ascii(std::size_t size) {
  std::string text;
  while (text.size() < size) text += "plain ASCII line, the same in GBK and UTF-8\n";
  return text;
}

const std::string kGbk = Hex("D6 D0 CE C4") + "\n";  // 中文

class UnchangedFileTest : public ::testing::TestWithParam<UnchangedCase> {};

TEST_P(UnchangedFileTest, IsLeftAsItIsOrWrittenWithItsBackup) {
  const UnchangedCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "f", c.content);
  struct stat before {};
  ASSERT_EQ(::stat((dir / "f").c_str(), &before), 0);
  testing::FaultySystemCalls sys;

  RunBuffers buffers;
  buffers.pieceJobs = c.pieceJobs;
  const FileOutcome preview = PreviewFile(Gbk(), dir / "f", c.settings, buffers, sys);
  const FileOutcome outcome = ConvertFile(Gbk(), dir / "f", c.settings, buffers, sys);

  EXPECT_EQ(preview.changed, c.changes);
  EXPECT_EQ(outcome.changed, c.changes);
  struct stat after {};
  ASSERT_EQ(::stat((dir / "f").c_str(), &after), 0);
  if (c.changes) {
#ifndef _WIN32  // no file numbers in stat there
    EXPECT_NE(after.st_ino, before.st_ino);
#endif
    EXPECT_TRUE(ReadFile(dir / "f.bak") == c.content);
    return;
  }
  EXPECT_TRUE(ReadFile(dir / "f") == c.content);
  EXPECT_FALSE(Exists(dir / "f.bak"));
  EXPECT_EQ(after.st_ino, before.st_ino);
#ifndef _WIN32
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
#else
  EXPECT_EQ(after.st_mtime, before.st_mtime);
#endif
  EXPECT_EQ(sys.writeBudget, static_cast<std::size_t>(-1));  // not a byte written
  EXPECT_EQ(sys.copies, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, UnchangedFileTest,
    ::testing::Values(
        UnchangedCase{"NothingToDo", kGbk, RunSettings{}, false},
        UnchangedCase{"NoMatch", kGbk, RunSettings{"x", "y", ExportFormat::ExportKeep}, false},
        UnchangedCase{"NoMatchBig", Ascii(kBig), RunSettings{"#", "y", ExportFormat::ExportKeep}, false},
        UnchangedCase{"ReplacedByItself", kGbk + "abc", RunSettings{"b", "b", ExportFormat::ExportKeep}, false},
        UnchangedCase{"AsciiToUtf8", Ascii(100), RunSettings{"", "", ExportFormat::ExportUtf8}, false},
        UnchangedCase{"AsciiToGbk", Ascii(100), RunSettings{"", "", ExportFormat::ExportGbk}, false},
        UnchangedCase{"BigAsciiToUtf8", Ascii(kBig), RunSettings{"", "", ExportFormat::ExportUtf8}, false},
        UnchangedCase{"BigAsciiReplacedByItself", Ascii(kBig), RunSettings{"line", "line", ExportFormat::ExportUtf8},
                      false},
        UnchangedCase{"Utf16NoMatch", Hex("FF FE 41 00 2D 4E"), RunSettings{"x", "y", ExportFormat::ExportKeep},
                      false},
        UnchangedCase{"Empty", "", RunSettings{"x", "y", ExportFormat::ExportUtf8}, false},
        UnchangedCase{"NoMatchBigByTableOnTwoThreads", Ascii(kBigForThreads), ByTable({{"#", "y"}, {"@@", "z"}}),
                      false, 2},
        UnchangedCase{"BigReplacedByItselfByTableOnTwoThreads", Ascii(kBigForThreads),
                      ByTable({{"line", "line"}, {"ASCII", "ASCII"}}), false, 2},
        // Changes, however small or late.
        UnchangedCase{"OneByteReplaced", kGbk + "abc", RunSettings{"b", "c", ExportFormat::ExportKeep}, true},
        UnchangedCase{"LastByteOfABigFile", Ascii(kBig) + "!", RunSettings{"!", "?", ExportFormat::ExportKeep}, true},
        UnchangedCase{"LastByteOfABigFileByTableOnTwoThreads", Ascii(kBigForThreads) + "!",
                      ByTable({{"!", "?"}, {"#", "y"}}), true, 2},
        UnchangedCase{"BigAsciiThenGbkToUtf8", Ascii(kBig) + kGbk, RunSettings{"", "", ExportFormat::ExportUtf8},
                      true},
        UnchangedCase{"Utf8MarkDropped", Hex("EF BB BF") + "abc", RunSettings{}, true},
        UnchangedCase{"GbkToUtf8", kGbk, RunSettings{"", "", ExportFormat::ExportUtf8}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Other names of the file keep seeing it: a run that changes nothing breaks
// no hard link, where one that writes leaves the path a file of its own.
TEST(UnchangedFile, KeepsItsHardLinks) {
  TempDir dir;
  WriteFile(dir / "f", "no match here\n");
  std::filesystem::create_hard_link(testing::PathOf(dir / "f"), testing::PathOf(dir / "g"));
  RunBuffers buffers;
  EXPECT_FALSE(ConvertFile(Gbk(), dir / "f", RunSettings{"x", "y", ExportFormat::ExportKeep}, buffers).changed);
  const auto oneFile = [&] {
    return std::filesystem::equivalent(testing::PathOf(dir / "f"), testing::PathOf(dir / "g"));
  };
  EXPECT_TRUE(oneFile());
  EXPECT_TRUE(ConvertFile(Gbk(), dir / "f", RunSettings{"no", "a", ExportFormat::ExportKeep}, buffers).changed);
  EXPECT_FALSE(oneFile());
  EXPECT_EQ(ReadFile(dir / "g"), "no match here\n");
}

}  // namespace
}  // namespace quennow
