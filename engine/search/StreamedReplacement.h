#pragma once
// Replacement in a text that arrives in pieces: the same occurrences in
// the whole text, whatever the cuts, with no more held than one piece and
// the bytes a match could still start in. A run feeds it a file's pieces;
// ReplaceAll and ReplaceText feed it a whole text as one piece.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "AnsiCodePage.h"
#include "ByteText.h"
#include "ReplacementTable.h"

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

  // Every pair of `table` at once (ReplacementTable.h): at each place the
  // longest search text that matches there on whole characters. The table
  // must outlive this.
  StreamedReplacement(const AnsiCodePage& page, TextEncoding encoding, const ReplacementTable& table,
                      ByteText* window = nullptr);

  // The next piece of the text; `last` for the final one (which may be
  // empty). Everything of the text is handed on once the last piece is in.
  void Feed(const char* s, std::size_t n, bool last, const Emit& emit);

  // Room for a next piece of up to `n` bytes, directly behind the bytes held
  // back from the last one: a piece read there and then fed (Feed with the
  // same address) is searched where it is, without a copy. Valid until the
  // next call.
  char* Space(std::size_t n);

  // Notes of where the table's search texts start in a piece: (place,
  // pair) in increasing place, the longest text at each, and the place of
  // its first NUL byte, where the search ends (none: kNoNul).
  static constexpr std::size_t kNoNul = static_cast<std::size_t>(-1);
  struct PieceNotes {
    std::vector<std::pair<std::size_t, std::uint32_t>> starts;
    std::size_t nul = kNoNul;
  };

  // Whether this replaces by a table's automaton (FeedNoted then serves).
  bool SearchesByTable() const { return pairs_ != nullptr; }
  bool SearchesUtf16() const { return utf16_; }

  // The most bytes held back from one piece for the next: the `before`
  // bytes FeedNoted needs in front of each piece.
  std::size_t MostHeldBack() const;

  // With a table: the notes FeedNoted needs for the `n` bytes at `s`, the
  // last bytes of the text so far (a piece behind up to MostHeldBack()
  // bytes of the text in front of it, the last piece when `last`): every
  // start that feeding them decides, counted from `s`. Reads nothing but the
  // table, which never changes, so that other threads note pieces ahead of
  // the one fed (TableInPieces.h).
  void NotePiece(const char* s, std::size_t n, bool last, PieceNotes& notes) const;

  // The next piece, like Feed, with the notes NotePiece made for the bytes
  // from s - before to s + n in place of the table's search: the `before`
  // bytes in front of `s` (MostHeldBack() of them, or the whole text in
  // front of the piece) are the text's own, and the bytes held back from
  // the last piece are taken from them, so that nothing is copied. Feed and
  // FeedNoted are not mixed on one text.
  void FeedNoted(const char* s, std::size_t n, std::size_t before, bool last, const PieceNotes& notes,
                 const Emit& emit);

  // The occurrences replaced so far.
  std::size_t Occurrences() const { return occurrences_; }

  // With a table, the occurrences replaced so far of each pair, in the
  // table's order; empty without one.
  const std::vector<std::size_t>& OccurrencesByPair() const { return byPair_; }

 private:
  // Where notes made beforehand are in the window: NotePiece's notes, and
  // the window's first byte in their count.
  struct Noted {
    const PieceNotes& notes;
    std::size_t windowAt;
  };
  std::size_t SearchWindow(const char* w, std::size_t n, bool last, const Emit& emit, const Noted* noted);
  template <typename Occurrence>
  bool SearchPairs(const char* w, std::size_t n, bool last, const Noted* noted, Occurrence occurrence);
  // Bytes at the end of a window whose starts the next piece decides.
  std::size_t Undecided() const;
  void EndIfNothingCanMatch();

  const AnsiLeadByteSet& leadBytes_;
  bool utf16_;
  ByteText search_;
  ByteText replacement_;
  // With a table of several pairs: its forms for this encoding.
  const PairsInEncoding* pairs_ = nullptr;
  std::vector<std::size_t> byPair_;
  // Matches found by the table's automaton, a block of the window at a time.
  std::vector<std::pair<std::size_t, std::uint32_t>> found_;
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
