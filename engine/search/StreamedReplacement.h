#pragma once
// Replacement in a text that arrives in pieces: the same occurrences in
// the whole text, whatever the cuts, with no more held than one piece and
// the bytes a match could still start in. A run feeds it a file's pieces;
// ReplaceAll and ReplaceText feed it a whole text as one piece.

#include <functional>

#include "AnsiCodePage.h"
#include "ByteText.h"

namespace quennow {

class StreamedReplacement {
 public:
  // Bytes handed on, in order; `replaced` for an inserted replacement text.
  using Emit = std::function<void(const char* data, std::size_t size, bool replaced)>;

  // An empty `search` finds nothing. The search and replacement texts are
  // code-page bytes; they go into the text's encoding as in ReplaceText.
  // `window`, when given, holds the bytes not yet handed on instead of a
  // buffer of the replacement's own: a caller that keeps it from one text
  // to the next has its pages set once (RunBuffers).
  StreamedReplacement(const AnsiCodePage& page, TextEncoding encoding, const ByteText& search,
                      const ByteText& replacement, ByteText* window = nullptr);
  StreamedReplacement(const StreamedReplacement&) = delete;
  StreamedReplacement& operator=(const StreamedReplacement&) = delete;

  // Code-page text under the character rule of these lead bytes, the search
  // and replacement texts taken as they are.
  StreamedReplacement(const AnsiLeadByteSet& leadBytes, const ByteText& search, const ByteText& replacement);

  // The next piece of the text; `last` for the final one (which may be
  // empty). Everything of the text is handed on once the last piece is in.
  void Feed(const char* s, std::size_t n, bool last, const Emit& emit);

  // Room for a next piece of up to `n` bytes, directly behind the bytes held
  // back from the last one: a piece read there and then fed (Feed with the
  // same address) is searched where it is, without a copy. Valid until the
  // next call.
  char* Space(std::size_t n);

  // The occurrences replaced so far.
  std::size_t Occurrences() const { return occurrences_; }

 private:
  void SearchWindow(bool last, const Emit& emit);
  void EndIfNothingCanMatch();

  const AnsiLeadByteSet& leadBytes_;
  bool utf16_;
  ByteText search_;
  ByteText replacement_;
  // The bytes not yet handed on (the first held_ of window_): the tail of
  // the last piece in which a match could still start, then the new piece.
  ByteText ownWindow_;
  ByteText& window_;
  std::size_t held_ = 0;
  // An odd run of lead bytes, counted from the end of the last occurrence,
  // stands in front of window_.
  bool oddRunAtStart_ = false;
  // A NUL byte (a 0000 unit) was passed: nothing behind it is searched.
  bool ended_ = false;
  std::size_t occurrences_ = 0;
};

}  // namespace quennow
