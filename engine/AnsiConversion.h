#pragma once
// The two conversions between text of a code page and UTF-8. Both go through
// UTF-16 units: code page <-> UTF-16 is the code page's converter (ICU's
// tables), UTF-16 <-> UTF-8 is this program's own table (Utf8Form.h).

#include "AnsiCodePage.h"
#include "ByteText.h"

namespace quennow {

// Code-page bytes to UTF-8. Never fails on content: bytes that are no
// character map by the converter's substitution rule. Throws Failure only when
// the result would be longer than a text may be. A text handed over by move
// with a capacity of Utf8Room(size) or more is converted in its own buffer.
ByteText AnsiTextToUtf8(const AnsiCodePage& page, ByteText text);

// The room a text of `size` bytes needs to become UTF-8 in place in the usual
// case (two bytes become at most three).
std::size_t Utf8Room(std::size_t size);

// UTF-8 to code-page bytes, whole or not at all: a malformed text (including
// any character beyond U+FFFF) gives an empty result. Characters the page
// lacks become "?". A text handed over by move is converted in its own
// buffer where the page allows.
ByteText Utf8TextToAnsi(const AnsiCodePage& page, ByteText text);

// True when Utf8TextToAnsi can decode the whole text.
bool IsConvertibleUtf8(const ByteText& text);

}  // namespace quennow
