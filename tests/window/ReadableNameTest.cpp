// How paths of any bytes are shown.

#include "ReadableName.h"

#include <gtest/gtest.h>

#include <string>

namespace quennow {
namespace {

struct ShownCase {
  const char* name;
  std::string bytes;
  QString shown;
};

class ReadablePathTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ReadablePathTest, ShowsEachPartInTheFormThatReadsRight) {
  EXPECT_EQ(ReadablePath(GetParam().bytes), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ReadablePathTest,
    ::testing::Values(
        ShownCase{"Utf8", "/home/用户/a.txt", QStringLiteral("/home/用户/a.txt")},
        ShownCase{"GbkName", "/home/u/\xD6\xD0\xCE\xC4.txt", QStringLiteral("/home/u/中文.txt")},
        // each part on its own: a UTF-8 folder holding a GBK name
        ShownCase{"MixedParts", "/\xE7\x94\xA8/\xD6\xD0", QStringLiteral("/用/中")},
        // a GBK character whose second byte is "\" stays one character
        ShownCase{"GbkTrailBackslash", "\xC8\x5C", QStringLiteral("萛")},
        // neither UTF-8 nor GBK: the bytes that are no character show U+FFFD
        ShownCase{"NeitherForm", "/d/\xFF" "a", QStringLiteral("/d/\uFFFDa")},
        ShownCase{"LoneLeadByte", "a\xD6", QStringLiteral("a\uFFFD")},
        ShownCase{"Empty", "", QString()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quennow
