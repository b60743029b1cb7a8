#pragma once
// How the classic Windows open dialog (GetOpenFileNameW with
// OFN_ALLOWMULTISELECT | OFN_EXPLORER) hands back the chosen files.

#include <string>
#include <string_view>
#include <algorithm>
#include <vector>

namespace quennow {

// The chosen paths, in the dialog's order, from the dialog's result buffer
// (up to its double NUL). One file: the buffer holds its full path alone.
// Several: the folder, then each name, each ended by a NUL; each path is the
// folder, a backslash (none when the folder already ends in one, as a
// drive's root does) and the name, except that a name that begins with a
// backslash, or is longer than 3 characters with ":\" as its second and
// third, is a full path of its own.
std::vector<std::u16string> OpenDialogPaths(std::u16string_view buffer);

}  // namespace quennow
