#pragma once
// Search and replace on bytes, with the character-boundary rule of the code page.

#include "AnsiCodePage.h"
#include "ByteText.h"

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

// Replaces in a file's text: for a MarkUtf8 file the search and replacement
// texts (code-page bytes) are first turned into UTF-8; for every other file
// they are compared as they are. `text` is replaced by the result.
void ReplaceText(const AnsiCodePage& page, ByteText& text, MarkKind mark, const ByteText& search,
                 const ByteText& replacement);

}  // namespace quennow
