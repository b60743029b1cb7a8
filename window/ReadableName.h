#pragma once
// How a path held as the file system's bytes is shown to the user. Paths are
// never converted back from what is shown: the bytes travel separately.

#include <QString>
#include <string_view>

namespace quennow {

// The path as readable text, one '/'-separated part at a time: a part that is
// UTF-8 is shown as such; a part that is not, but is GBK text (names from
// Windows archives and disks), is shown decoded from GBK; anything else shows
// U+FFFD for the bytes that are no character.
QString ReadablePath(std::string_view bytes);

}  // namespace quennow
