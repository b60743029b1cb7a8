#include "WindowPlacement.h"

#include <gtest/gtest.h>

namespace quennow {
namespace {

struct PlacementCase {
  const char* name;
  int screenWidth, screenHeight, outerWidth, outerHeight;
  ScreenPoint expected;
};

class CentredPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(CentredPlacementTest, CentresThenRaises) {
  const PlacementCase& c = GetParam();
  EXPECT_EQ(CentredPlacement(c.screenWidth, c.screenHeight, c.outerWidth, c.outerHeight), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, CentredPlacementTest,
    ::testing::Values(PlacementCase{"Screen1024x768", 1024, 768, 455, 341, {284, 63}},
                      // less than 300 px taller than the window: the top goes above the screen
                      PlacementCase{"Screen800x600", 800, 600, 455, 341, {172, -21}},
                      // -3 / 2 truncates toward zero to -1 (a floor division would give -2)
                      PlacementCase{"WindowThreeWiderThanScreen", 452, 768, 455, 341, {-1, 63}},
                      // a window taller than the screen by an odd amount: truncation again
                      PlacementCase{"WindowTallerThanScreen", 1024, 300, 455, 341, {284, -170}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quennow
