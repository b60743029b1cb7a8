#pragma once
// One big file's conversion on several threads: the text is cut into pieces
// where a character begins, the pieces are converted at the same time, and
// what they give is written in order.

#include <sys/types.h>

#include <cstddef>
#include <functional>

#include "AnsiCodePage.h"
#include "SystemCalls.h"
#include "TextEncoding.h"

namespace quennow {

// How long a front of s[0..n) of text in `encoding` ends where a character
// ends, so that what follows it begins one: in UTF-8 in front of any byte
// that is not a continuation byte; in code-page text behind a byte below
// 0x30, which no double-byte code page uses as the first or second byte of a
// character (any cut for a code page without lead bytes). 0 when no such
// front is found.
std::size_t WholeCharactersIn(const AnsiLeadByteSet& leadBytes, TextEncoding encoding, const char* s,
                              std::size_t n);

// Whether ConvertPiecesInParallel takes text in this encoding to the other.
bool CanConvertInPieces(TextEncoding encoding);

// Converts the text of the open file `fd` from `from` to `size` (code page
// to UTF-8 or UTF-8 to the code page, as StreamedConversion) on `jobs`
// threads besides this one, which reads the pieces, converts pieces too
// while it waits for one, and hands the converted bytes to write(data, size)
// in the text's order. Pieces are about `piece` bytes; no more than twice
// `jobs` + 1 of them are held at once. A stretch of
// code-page text without a place to cut goes through one conversion on this
// thread. Throws ConversionRefused for the text's first bad place, exactly
// as one StreamedConversion over the whole text does (a refused piece sends
// the text through one again to find it), and Failure("Stream read error")
// when the file ends sooner. `look`, when given, sees the text as it is
// read, in order, on this thread.
void ConvertPiecesInParallel(const AnsiCodePage& page, TextEncoding encoding, bool toPage, SystemCalls& sys, int fd,
                             off_t from, off_t size, unsigned jobs, std::size_t piece,
                             const std::function<void(const char*, std::size_t)>& write,
                             const std::function<void(const char*, std::size_t)>& look = {});

}  // namespace quennow
