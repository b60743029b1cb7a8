#pragma once
// Between the engine's strings (UTF-8; WTF-8 for names with a lone surrogate
// half) and the wide strings of the Win32 calls.

#include <string>
#include <string_view>

#include "Wtf8.h"

namespace quennow {

// wchar_t is 16 bits on Windows: the two string types hold the same units.
inline std::wstring Wide(std::u16string_view units) { return std::wstring(units.begin(), units.end()); }
inline std::u16string Units(std::wstring_view wide) { return std::u16string(wide.begin(), wide.end()); }

// UTF-8 or WTF-8 as a wide string; a byte sequence that is neither (which no
// path or text of ours holds) becomes U+FFFD.
inline std::wstring Wide(std::string_view text) {
  if (const auto units = Utf16FromUtf8(text, LoneSurrogates::Allowed)) return Wide(*units);
  return L"\uFFFD";
}

inline std::string Utf8Of(std::wstring_view wide) { return Wtf8FromUtf16(Units(wide)); }

}  // namespace quennow
