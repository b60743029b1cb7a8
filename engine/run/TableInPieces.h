#pragma once
// One big file's replacement by a table of pairs on several threads. The
// table's search is the costly part of it, and each piece's search needs
// nothing but the piece and the few bytes in front of it: this thread reads
// the pieces in turn, the table's search notes where its texts start in
// each on any thread (this one too, while it waits), and this thread takes
// each piece's notes in the text's order (StreamedReplacement::FeedNoted),
// handing the text on. Where the replacement first changes something, the
// look for UTF-8 in code-page text starts, on the other threads: through
// the text in front of that piece read again, then through the pieces held.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "StreamedReplacement.h"
#include "Utf8RunCheck.h"

namespace quennow {

// Reads `want` bytes of the file at `at` to `to`, or throws.
using ReadPiece = std::function<void(char* to, std::size_t want, off_t at)>;
// Feeds `check` the text's first `size` bytes, read again, asking goOn()
// between pieces and returning early once it says no.
using ReadTextStart = std::function<void(Utf8RunCheck& check, std::size_t size, const std::function<bool()>& goOn)>;

// Whether ReplaceTableInPieces takes `replacement`, for pieces of `piece`
// bytes: a table over text of 8-bit units, whose longest search text is
// short beside a piece (each piece is searched with the bytes in front of
// it that a text may start in).
bool CanReplaceInPieces(const StreamedReplacement& replacement, std::size_t piece);

// Replaces by `replacement` (CanReplaceInPieces) the file's text from
// `from` to `size`, read by read(), on `jobs` threads besides this one, and
// hands the result to emit() in order, on this thread. Pieces are about
// `piece` bytes; a few for each thread are held at once. With `look`, the
// first occurrence replaced sets it, and the text is looked through for
// UTF-8 on the other threads, the part in front of the piece holding it
// through readStart(); the look is finished when this returns, and a
// failure of it raised. progress(done) is called with the text's bytes
// taken so far after each piece. Failures of read() and emit() are raised
// here, the threads stopped first.
void ReplaceTableInPieces(StreamedReplacement& replacement, const ReadPiece& read, off_t from, off_t size,
                          unsigned jobs, std::size_t piece, const StreamedReplacement::Emit& emit,
                          std::optional<Utf8RunCheck>* look, const ReadTextStart& readStart,
                          const std::function<void(std::uint64_t done)>& progress);

}  // namespace quennow
