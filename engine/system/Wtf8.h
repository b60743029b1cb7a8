#pragma once
// UTF-8 <-> UTF-16 for names and texts that cross to Windows' wide calls.
//
// Windows file names are any sequence of 16-bit units, paired surrogates or
// not. The engine keeps paths as byte strings, so on Windows they hold
// WTF-8: UTF-8 that also writes a lone surrogate in the three-byte form of
// its value. Every wide name then has exactly one byte form and comes back
// from it unchanged. These are standard codecs; the code page's own
// UTF-16 <-> UTF-8 step (Utf8Form.h) is a different, lenient rule.

#include <optional>
#include <string>
#include <string_view>

namespace quennow {

enum class LoneSurrogates {
  Refused,  // strict UTF-8: a surrogate code point is malformed
  Allowed,  // WTF-8: a surrogate code point becomes that unit
};

// The UTF-8 (WTF-8 where `units` holds a lone surrogate) of `units`; a
// lead surrogate followed by a trail surrogate is one code point.
std::string Wtf8FromUtf16(std::u16string_view units);

// Appends the UTF-8 form of one code point (a surrogate half gets its
// generalized three-byte form, as in WTF-8).
void AppendUtf8(std::string& out, char32_t c);

// The units of `text`, or nothing when it is not well-formed: shortest forms
// only, nothing above U+10FFFF, and surrogate code points only as `lone`
// allows.
std::optional<std::u16string> Utf16FromUtf8(std::string_view text, LoneSurrogates lone);

}  // namespace quennow
