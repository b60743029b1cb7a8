// No tables built into the program: every page's tables come from the
// system's converter. On Windows that is the point (the program uses the
// table of the Windows it runs on); the program that makes the images uses
// this too.

#include "TableImage.h"

namespace quennow {

std::string_view BuiltInTableImages() { return {}; }

}  // namespace quennow
