// The Motif hints of a window that cannot be resized.

#include "FixedSizeHints.h"

#include <gtest/gtest.h>

namespace quennow {
namespace {

struct HintsCase {
  const char* name;
  MotifHints given;
  MotifHints declared;
};

class WithoutResizingTest : public ::testing::TestWithParam<HintsCase> {};

TEST_P(WithoutResizingTest, OffersNeitherResizeNorMaximise) {
  EXPECT_EQ(WithoutResizing(GetParam().given), GetParam().declared);
}

INSTANTIATE_TEST_SUITE_P(
    Hints, WithoutResizingTest,
    ::testing::Values(
        // what Qt writes for the main window: move, resize, minimise, close;
        // border, resize handles, title, menu, minimise button
        HintsCase{"QtsOwn", {0x3, 0x2E, 0x3E, 0, 0}, {0x3, 0x2C, 0x3A, 0, 0}},
        // "all but": the excluded bits are added instead
        HintsCase{"AllBut", {0x3, 0x1, 0x1, 0, 0}, {0x3, 0x13, 0x45, 0, 0}},
        // fields not declared meant everything
        HintsCase{"NothingDeclared", {0, 0, 0, 0, 0}, {0x3, 0x13, 0x45, 0, 0}},
        HintsCase{"InputModeKept", {0x7, 0x3E, 0x7E, 2, 0}, {0x7, 0x2C, 0x3A, 2, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quennow
