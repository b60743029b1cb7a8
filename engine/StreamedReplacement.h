#pragma once
// Replacement in a text that arrives in pieces: the same occurrences as
// ReplaceText finds in the whole text, whatever the cuts, with no more held
// than one piece and the bytes a match could still start in.

#include <functional>

#include "AnsiCodePage.h"
#include "ByteText.h"

namespace quennow {

class StreamedReplacement {
 public:
  // Bytes handed on, in order; `replaced` for an inserted replacement text.
  using Emit = std::function<void(const char* data, std::size_t size, bool replaced)>;

  // `search` must not be empty. The search and replacement texts are
  // code-page bytes; they go into the text's encoding as in ReplaceText.
  StreamedReplacement(const AnsiCodePage& page, TextEncoding encoding, const ByteText& search,
                      const ByteText& replacement);

  // The next piece of the text; `last` for the final one (which may be
  // empty). Everything of the text is handed on once the last piece is in.
  void Feed(const char* s, std::size_t n, bool last, const Emit& emit);

  // The occurrences replaced so far.
  std::size_t Occurrences() const { return occurrences_; }

 private:
  void SearchWindow(bool last, const Emit& emit);

  const AnsiLeadByteSet& leadBytes_;
  bool utf16_;
  ByteText search_;
  ByteText replacement_;
  // The bytes not yet handed on: the tail of the last piece in which a match
  // could still start, then the new piece.
  ByteText window_;
  // An odd run of lead bytes, counted from the end of the last occurrence,
  // stands in front of window_.
  bool oddRunAtStart_ = false;
  // A NUL byte (a 0000 unit) was passed: nothing behind it is searched.
  bool ended_ = false;
  std::size_t occurrences_ = 0;
};

}  // namespace quennow
