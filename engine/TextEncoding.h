#pragma once
// Deciding what a file's text is from its mark and its bytes.

#include "AnsiCodePage.h"
#include "ByteText.h"

namespace quennow {

// What to make of a file without a mark.
enum class UnmarkedFiles : std::uint8_t {
  Detect,    // well-formed UTF-8 with a non-ASCII character is UTF-8; the rest is code-page text
  CodePage,  // always code-page text
};

// FF FE: UTF-16LE; EF BB: UTF-8. Without a mark, under Detect, a text that
// is strictly well-formed UTF-8 and holds a non-ASCII character is UTF-8 -
// except one whose only non-ASCII character is a two-byte form that is also
// one double-byte character of the page: such a text reads as one GBK
// character as well as one UTF-8 one, and the page's reading is kept.
TextEncoding EncodingOf(const AnsiCodePage& page, MarkKind mark, const ByteText& text, UnmarkedFiles unmarked);

}  // namespace quennow
