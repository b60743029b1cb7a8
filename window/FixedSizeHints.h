#pragma once
// Telling the window manager that a window cannot be resized. Qt gives a
// fixed-size window equal minimum and maximum sizes, but its Motif hints
// still offer the resize (and maximise) functions and resize handles, which
// window managers show as a resize entry in the window menu and as frames
// that can be dragged.

#include <array>
#include <cstdint>

class QWidget;

namespace quennow {

// The five 32-bit fields of _MOTIF_WM_HINTS: flags, functions, decorations,
// input mode, status.
using MotifHints = std::array<std::uint32_t, 5>;

// `hints` with resizing and maximising taken out of both the functions and
// the decorations; both fields declared present.
MotifHints WithoutResizing(MotifHints hints);

// On X11, rewrites the top-level `window`'s Motif hints WithoutResizing.
// Elsewhere (Wayland, offscreen) does nothing. Call after the native window
// exists and before it is mapped.
void DeclareFixedSize(QWidget& window);

}  // namespace quennow
