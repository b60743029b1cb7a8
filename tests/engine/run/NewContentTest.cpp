// A big file whose front stays as it is: the kernel copies those bytes, and
// the rest is written from the search. The stored bytes are the same
// wherever the first occurrence is, and a copy that fails refuses the file
// with the original untouched and nothing left behind.

#include "NewContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>

#include "FailureText.h"
#include "FaultySystemCalls.h"
#include "OneFile.h"
#include "TempDir.h"

namespace quennow::testing {
namespace {

// Several pieces of 1 MiB: the file is not held whole.
constexpr std::size_t kBig = std::size_t{6} << 20;

std::string BigText(std::size_t occurrenceAt) {
  std::string text(kBig, 'x');
  for (std::size_t i = 64; i < kBig; i += 64) text[i] = '\n';
  if (occurrenceAt < kBig) text[occurrenceAt] = 'a';
  return text;
}

struct FrontCase {
  const char* name;
  std::size_t occurrenceAt;  // kBig: none
};

class FrontCopyTest : public ::testing::TestWithParam<FrontCase> {};

TEST_P(FrontCopyTest, StoresTheSameBytesWhereverTheFirstOccurrenceIs) {
  TempDir dir;
  const std::string original = BigText(GetParam().occurrenceAt);
  WriteFile(dir / "f", original);

  EXPECT_EQ(RunFile(dir / "f"), "");

  std::string expected = original;
  if (GetParam().occurrenceAt < kBig) expected[GetParam().occurrenceAt] = 'b';
  const auto stored = ReadFile(dir / "f");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->size(), expected.size());
  EXPECT_TRUE(*stored == expected) << "first difference at " << std::mismatch(stored->begin(), stored->end(),
                                                                            expected.begin()).first - stored->begin();
  if (GetParam().occurrenceAt < kBig) {
    EXPECT_TRUE(ReadFile(dir / "f.bak") == original);
  } else {
    EXPECT_FALSE(Exists(dir / "f.bak"));  // nothing to change: the file stays as it is
  }
}

INSTANTIATE_TEST_SUITE_P(
    Occurrences, FrontCopyTest,
    ::testing::Values(FrontCase{"AtTheStart", 0}, FrontCase{"InTheFirstPiece", 4000},
                      FrontCase{"OnAPieceEdge", std::size_t{1} << 20}, FrontCase{"InTheMiddle", std::size_t{3} << 20},
                      FrontCase{"LastByte", kBig - 1}, FrontCase{"None", kBig}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrontCopy, AFailedCopyRefusesTheFileAndLeavesTheOriginal) {
  // With no occurrence nothing is written at all, and a full disk does not
  // matter.
  for (const std::size_t occurrenceAt : {std::size_t{5} << 20, kBig}) {
    SCOPED_TRACE(occurrenceAt);
    TempDir dir;
    const std::string original = BigText(occurrenceAt);
    WriteFile(dir / "f", original);
    // The disk fills up after 2 MiB, whether the kernel copies them (Linux)
    // or they are written through a buffer (Windows).
    FaultySystemCalls sys;
    sys.writeBudget = std::size_t{2} << 20;

    EXPECT_EQ(RunFile(dir / "f", kAToB, sys),
              occurrenceAt < kBig ? "Stream write error \"" + (dir / "f") + "\". " + ErrorReason(ENOSPC) : "");

    EXPECT_TRUE(ReadFile(dir / "f") == original);
    EXPECT_EQ(NamesInFolder(dir), std::set<std::string>{"f"});
  }
}

}  // namespace
}  // namespace quennow::testing
