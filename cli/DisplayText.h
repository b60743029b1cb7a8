#pragma once
// Text for people and for scripts: names that are not UTF-8 made readable,
// JSON strings, and file-name patterns.

#include <string>
#include <string_view>

namespace quennow {

// UTF-8 as it is; each byte that is not part of well-formed UTF-8, and each
// control character (C0, DEL, and C1, which some terminals obey in UTF-8
// too), as \xHH, so that a name in another encoding shows which bytes it has
// and cannot upset the terminal; each invisible or direction-changing
// character (IsInvisibleCharacter) as <U+202E>. Backslashes stay as they
// are: they separate the folders of Windows paths. For people only: two
// names can look alike.
std::string EscapeForDisplay(std::string_view text);

// A JSON string literal (with its quotes) of `text` with JSON's own escapes
// (\n, \u001b, ...; DEL, C1 controls and U+2028/U+2029 escaped too, so the
// output is safe to show). A byte that is not part of well-formed UTF-8 has
// no JSON form: it becomes U+FFFD.
std::string JsonString(std::string_view text);

// The JSON members naming a file: "path" is the name itself when it is UTF-8.
// A name that is not is given exactly by "path-bytes", its bytes in hex
// (upper case, no spaces), and "path" shows it for reading only, each odd
// byte as U+FFFD. So a script takes "path-bytes" when it is there, else
// "path", and no two names give the same.
std::string JsonPathMembers(std::string_view path);

}  // namespace quennow
