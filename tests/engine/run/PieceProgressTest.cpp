// The progress a run reports for one file: after each piece of the pass that
// makes its new content, bytes of text done out of the text's size.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CodePages.h"
#include "ConvertAll.h"
#include "TempDir.h"

namespace quennow {
namespace {

using testing::Gbk;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

using Steps = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
constexpr std::uint64_t kMiB = 1 << 20;
// The size of the pieces a long file is read in.
constexpr std::uint64_t kPiece = 128 * 1024;

struct ProgressCase {
  const char* name;
  std::string mark;      // taken off before the text
  std::uint64_t size;    // of the text after the mark
  const char* search;
  ExportFormat format;
  Steps expected;
};

class PieceProgressTest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(PieceProgressTest, ReportsEachPieceOfTheText) {
  const ProgressCase& c = GetParam();
  TempDir folder;
  const std::string path = folder / "t.txt";
  WriteFile(path, c.mark + std::string(c.size, 'a'));
  RunSettings settings;
  settings.search = c.search;
  settings.replacement = "b";
  settings.format = c.format;
  RunBuffers buffers;
  Steps steps;
  buffers.progress = [&](std::uint64_t done, std::uint64_t total) { steps.emplace_back(done, total); };

  ConvertFile(Gbk(), path, settings, buffers);

  EXPECT_EQ(steps, c.expected);
  // The file was converted as ever.
  EXPECT_EQ(ReadFile(path).value_or("").size(), c.size);
}

const std::uint64_t kLong = 2 * kMiB + 5;

// A report after each whole piece of a text of `size` bytes, and one after
// the short piece at its end.
Steps EveryPiece(std::uint64_t size) {
  Steps steps;
  for (std::uint64_t done = kPiece; done < size; done += kPiece) steps.emplace_back(done, size);
  steps.emplace_back(size, size);
  return steps;
}

INSTANTIATE_TEST_SUITE_P(
    Files, PieceProgressTest,
    ::testing::Values(
        ProgressCase{"LongFileInPieces", "", kLong, "a", ExportFormat::ExportKeep, EveryPiece(kLong)},
        // the mark is not part of the text
        ProgressCase{"MarkedUtf8", "\xEF\xBB\xBF", kLong, "", ExportFormat::ExportGbk, EveryPiece(kLong)},
        ProgressCase{"SmallFileOnePiece", "", 10, "a", ExportFormat::ExportKeep, {{10, 10}}},
        // bytes only copied make no pass and no report
        ProgressCase{"NothingToDo", "", kLong, "", ExportFormat::ExportKeep, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quennow
