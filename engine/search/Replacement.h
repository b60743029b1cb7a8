#pragma once
// Search and replace on bytes, with the character-boundary rule of the code page.

#include "AnsiCodePage.h"
#include "ByteText.h"
#include "ReplacementTable.h"

namespace quennow {

// Replaces every occurrence of `search` in `source` by `replacement`, from the
// left, without overlap; inserted text is never searched again. Only the bytes
// in front of the first NUL byte are searched. A match is not an occurrence
// when an odd number of lead bytes stands directly in front of it (counted
// back to the end of the previous occurrence, or the start): it would begin
// on the second byte of a double-byte character. Runs in time linear in the
// size of the input for every input.
ByteText ReplaceAll(const AnsiLeadByteSet& leadBytes, const ByteText& source, const ByteText& search,
                    const ByteText& replacement);

// Replaces in a file's text, `text` being replaced by the result. The search
// and replacement texts (code-page bytes) go into the text's own encoding:
//   CodePage: compared as they are, under ReplaceAll's lead-byte rule;
//   Utf8:     as UTF-8; every byte-exact match is an occurrence;
//   Utf16Le:  as UTF-16LE, matched on whole units in front of the first 0000 unit.
// Returns the number of occurrences replaced.
std::size_t ReplaceText(const AnsiCodePage& page, ByteText& text, TextEncoding encoding, const ByteText& search,
                        const ByteText& replacement);

// ReplaceText with every pair of `table` at once (StreamedReplacement's
// table form). Returns the occurrences replaced of each pair.
std::vector<std::size_t> ReplaceTextByTable(const AnsiCodePage& page, ByteText& text, TextEncoding encoding,
                                            const ReplacementTable& table);

}  // namespace quennow
