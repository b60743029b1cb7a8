#include "WindowPlacement.h"

namespace quennow {

// C++ integer division truncates toward zero, which is the rounding wanted
// here; a floor division would put a too-wide window one pixel further left.
ScreenPoint CentredPlacement(int screenWidth, int screenHeight, int outerWidth, int outerHeight) {
  return ScreenPoint{(screenWidth - outerWidth) / 2, (screenHeight - outerHeight) / 2 - kWindowRaise};
}

}  // namespace quennow
