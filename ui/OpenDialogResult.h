#pragma once
// How the classic Windows open dialog (GetOpenFileNameW with
// OFN_ALLOWMULTISELECT | OFN_EXPLORER) hands back the chosen files, and how
// an open dialog's file-name box reads what is typed into it.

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

// The names typed or pasted into a file-name box, as every open dialog reads
// them: each text in double quotes is one name ("a.txt" "b c.txt"), and
// outside quotes each run of non-blank characters is one; a text without any
// quote is one name as it stands, blanks at its ends taken off (names may
// hold blanks). Empty names are left out.
std::vector<std::string> TypedFileNames(std::string_view text);

}  // namespace quennow
