#pragma once

#include <QIcon>

namespace quennow {

// The program's icon, 16, 32 and 48 pixels square, from the embedded resources.
QIcon ProgramIcon();

}  // namespace quennow
