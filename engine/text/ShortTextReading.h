#pragma once
// Which reading of a short text to believe when it is well-formed UTF-8 and
// code-page text alike: a few characters beyond ASCII, each a two-byte UTF-8
// form and so also one double-byte character of GBK. GBK words come out of
// UTF-8 as a mixture of rare letters (未知 is δ and a Hebrew accent; 目录
// is Ŀ¼), while real UTF-8 text of that kind is Latin-1 symbols and letters
// (© , ç, NBSP), the common letters of Latin alphabets (pinyin's ā ǎ), or a
// word in one script (Greek, Cyrillic, Hebrew, Arabic). The table is
// measured on real text by quennow-real-text.

#include <cstddef>

namespace quennow {

// Whether the code points, all of U+0080..U+07FF, read as plausible UTF-8
// text.
bool PlausibleTwoByteReading(const char32_t* characters, std::size_t count);

}  // namespace quennow
