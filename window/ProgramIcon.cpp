#include "ProgramIcon.h"

// The resources live in a static library: nothing would pull their object
// file into the program without this explicit reference (and the macro must
// stand outside any namespace).
static void InitProgramResources() { Q_INIT_RESOURCE(quennow); }

namespace quennow {

QIcon ProgramIcon() {
  InitProgramResources();
  QIcon icon;
  for (const int size : {16, 32, 48}) {
    icon.addFile(QStringLiteral(":/quennow/icons/quennow-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace quennow
