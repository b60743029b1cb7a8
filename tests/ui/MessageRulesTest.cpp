#include "MessageRules.h"

#include <gtest/gtest.h>

namespace quennow {
namespace {

struct StopCase {
  const char* name;
  std::string message;
  std::string expected;
};

class ErrorBoxTextTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(ErrorBoxTextTest, AppendsAStopOnlyAfterCharactersAboveItAndNeverAfterAFullStop) {
  EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBoxTextTest,
    ::testing::Values(StopCase{"Empty", "", ""}, StopCase{"Letter", "Stream read error", "Stream read error."},
                      StopCase{"AlreadyStopped", "Done.", "Done."},
                      // "/" (0x2F) is the first byte above "."
                      StopCase{"Slash", "a/", "a/."}, StopCase{"Digit", "U+0E01", "U+0E01."},
                      // bytes below "." get none
                      StopCase{"Hyphen", "a-", "a-"}, StopCase{"Comma", "a,", "a,"},
                      StopCase{"Quote", "file \"x\"", "file \"x\""}, StopCase{"Blank", "a ", "a "},
                      StopCase{"Newline", "a\n", "a\n"},
                      // a multi-byte character counts as one character above "."
                      StopCase{"Chinese", "已转换", "已转换."},
                      // a Chinese full stop already ends the sentence
                      StopCase{"ChineseFullStop", "找不到文件。", "找不到文件。"},
                      StopCase{"ChineseStopInside", "文件。x", "文件。x."},
                      StopCase{"InvalidByte", "name\xFF", "name\xFF."},
                      // only the last character matters
                      StopCase{"StopInside", "a. b", "a. b."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quennow
