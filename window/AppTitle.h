#pragma once
// The application's title: the caption of the notice and error boxes. The
// main window has a caption of its own.

#include <QString>

namespace quennow {

inline QString ApplicationTitle() { return QStringLiteral("Quennow"); }

}  // namespace quennow
