#pragma once
// Text for people and for scripts: names that are not UTF-8 made readable,
// JSON strings, and file-name patterns.

#include <string>
#include <string_view>

namespace quennow {

// UTF-8 as it is; each byte that is not part of well-formed UTF-8, and each
// control character, as \xHH, so that a name in another encoding shows which
// bytes it has and cannot upset the terminal; each invisible or
// direction-changing character (IsInvisibleCharacter) as <U+202E>. Backslashes stay as they are:
// they separate the folders of Windows paths.
std::string EscapeForDisplay(std::string_view text);

// A JSON string literal (with its quotes) of EscapeForDisplay(text).
std::string JsonString(std::string_view text);

// Whether a file name matches a pattern of * (any run), ? (any one
// character) and [...] (one of a set; [!...] none of it), as the shell's.
bool MatchesGlob(std::string_view name, std::string_view pattern);

}  // namespace quennow
