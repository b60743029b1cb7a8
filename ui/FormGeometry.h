#pragma once
// The window's measures in pixels at 96 pixels per inch, the same for the Qt
// and the Win32 window: its client area, its font's height and the file
// list's two columns.

namespace quennow {

inline constexpr int kClientWidth = 449;
inline constexpr int kClientHeight = 313;
inline constexpr int kFontPixels = 11;
inline constexpr int kPathColumnWidth = 380;
inline constexpr int kStatusColumnWidth = 50;

}  // namespace quennow
