#pragma once
// The two conversions between text of a code page and UTF-8. Both go through
// UTF-16 units: code page <-> UTF-16 is the code page's converter (ICU's
// tables), UTF-16 <-> UTF-8 is this program's own table (Utf8Form.h).

#include "AnsiCodePage.h"
#include "ByteText.h"
#include "ConversionRefusal.h"
#include "VectorForm.h"

namespace quennow {

// Code-page bytes to UTF-8, exactly: bytes that are no character of the page
// (a lead byte without its partner, a byte the page leaves unassigned) throw
// ConversionRefused with their position. Throws Failure when the result would
// be longer than a text may be. A text handed over by move with a capacity of
// Utf8Room(size) or more is converted in its own buffer.
ByteText AnsiTextToUtf8(const AnsiCodePage& page, ByteText text);

// The room a text of `size` bytes needs to become UTF-8 in place in the usual
// case (two bytes become at most three).
std::size_t Utf8Room(std::size_t size);

// UTF-8 to code-page bytes, exactly, by this program's decoding table (which
// takes overlong forms and pairs of three-byte surrogate forms): malformed
// UTF-8, a character the page lacks (every character beyond U+FFFF, for
// the pages of this kind) or a surrogate half on its own throws
// ConversionRefused with its position. A text handed over by move is
// converted in its own buffer where the page allows.
ByteText Utf8TextToAnsi(const AnsiCodePage& page, ByteText text);

// The same conversions for a text that arrives in pieces. Each converts the
// front of piece[0..n) into `out` (its content replaced) and returns the
// bytes taken: all of them for the `last` piece; otherwise the bytes of a
// character the piece's end may cut are left, to go in front of the next
// piece. Refusals are as the whole-text conversions give them, their line
// and column counted on from `start`, the position where the piece begins.
// `form` picks the loops' instructions (the result is the same with each);
// one the processor lacks, or that has no loop for the page, is the scalar form.
std::size_t AnsiPieceToUtf8(const AnsiCodePage& page, const char* piece, std::size_t n, bool last,
                            TextPosition start, ByteText& out, VectorForm form = FastestVectorForm());
std::size_t Utf8PieceToAnsi(const AnsiCodePage& page, const char* piece, std::size_t n, bool last,
                            TextPosition start, ByteText& out, VectorForm form = FastestVectorForm());

}  // namespace quennow
