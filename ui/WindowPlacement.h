#pragma once
// Where the main window opens: centred on the primary screen, then raised.

namespace quennow {

struct ScreenPoint {
  int left = 0;
  int top = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// How far above the centre the window opens, so that it sits in the upper
// half of the screen where the eye starts.
inline constexpr int kWindowRaise = 150;

// The window's left and top for a screen of screenWidth x screenHeight and a
// window whose outer size (frame and caption included) is outerWidth x
// outerHeight: left (W - w) / 2, top (H - h) / 2 - 150. Both divisions
// truncate toward zero (a difference of -3 gives -1), and nothing is clamped,
// so a window larger than the screen gets a negative left or top.
ScreenPoint CentredPlacement(int screenWidth, int screenHeight, int outerWidth, int outerHeight);

}  // namespace quennow
