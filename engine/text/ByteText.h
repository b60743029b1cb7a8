#pragma once
// Basic types shared by every part of the engine.

#include <cstdint>
#include <string>

namespace quennow {

// Any bytes, NUL included. File contents, search/replacement texts and every
// conversion result travel in this type.
using ByteText = std::string;

// A text longer than this is a failure, never a shortened text: the format's
// lengths are signed 32-bit counts.
inline constexpr std::size_t kMaxTextLength = 0x7FFFFFFF;

// What the first bytes of a file were.
enum class MarkKind : std::uint8_t {
  MarkNone = 0,     // no mark recognised; the text starts at byte 0
  MarkUtf16Le = 1,  // the file began FF FE; those two bytes are dropped
  MarkUtf8 = 2,     // the file began EF BB; those and the byte after them are dropped
  MarkGb18030 = 3,  // on GB18030 (code page 54936), the file began 84 31 95 33, dropped
};

// What a file's text is, as it is searched and converted.
enum class TextEncoding : std::uint8_t {
  CodePage,  // bytes of the code page (files without a mark, unless they are UTF-8)
  Utf8,      // UTF-8: files marked EF BB, and unmarked files that are well-formed UTF-8
  Utf16Le,   // UTF-16 little-endian: files marked FF FE
};

// How a run stores each file; the values are the export drop-down's item indexes.
enum class ExportFormat : std::uint8_t {
  ExportKeep = 0,  // store the bytes as they are
  ExportGbk = 1,   // UTF-8 and UTF-16 files go to the code page; code-page files stay as they are
  ExportUtf8 = 2,  // code-page and UTF-16 files go to UTF-8; UTF-8 files stay as they are
};

// Throws Failure("Text too long ...") when n cannot be a text's length.
void CheckTextLength(std::size_t n);

}  // namespace quennow
