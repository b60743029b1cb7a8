#pragma once
// The vector loops of the code-page conversions. Each converts the front of
// a text as long as it holds only the characters it handles in blocks (ASCII
// and, to UTF-8, pairs of a lead byte and a second byte that decode to one
// character; to the code page, three-byte forms of characters with a form
// in the page), and returns at the first byte that needs the scalar code:
// a refusal, a rarer form, a block that would reach past the end. Whatever
// they take, the scalar code would have converted to the same bytes.
//
// Usable only on pages whose ASCII is itself (asciiIsIdentity); to UTF-8
// also only where leadsInOneRange.

#include <cstddef>

#include "AnsiCodePage.h"

namespace quennow {

struct BlockProgress {
  std::size_t read = 0;     // bytes of the text converted
  std::size_t written = 0;  // bytes of the result
};

// Stores may reach this many bytes behind the result's end.
inline constexpr std::size_t kBlockOverrun = 64;

// Code-page bytes s[0..n) to UTF-8 at `out`, which has room for n / 2 * 3 + n % 2
// + kBlockOverrun bytes. Every character taken lies inside s[0..n).
using PairsToUtf8Fn = BlockProgress (*)(const CodePageTables& t, const unsigned char* s, std::size_t n, char* out);
// UTF-8 s[0..n) to the code page at `out` (not overlapping s), which has room
// for n + kBlockOverrun bytes. Every character taken lies inside s[0..n).
using FormsToAnsiFn = BlockProgress (*)(const CodePageTables& t, const unsigned char* s, std::size_t n, char* out);

#if defined(__x86_64__) && defined(__SSE2__)
BlockProgress PairsToUtf8Sse2(const CodePageTables& t, const unsigned char* s, std::size_t n, char* out);
BlockProgress PairsToUtf8Avx2(const CodePageTables& t, const unsigned char* s, std::size_t n, char* out);
BlockProgress FormsToAnsiSse2(const CodePageTables& t, const unsigned char* s, std::size_t n, char* out);
#endif

}  // namespace quennow
