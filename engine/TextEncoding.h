#pragma once
// Deciding what a file's text is from its mark and its bytes.

#include "AnsiCodePage.h"
#include "ByteText.h"

namespace quennow {

// What to make of a file without a mark.
enum class UnmarkedFiles : std::uint8_t {
  Detect,    // well-formed UTF-8 with a non-ASCII character is UTF-8; the rest is code-page text
  CodePage,  // always code-page text
};

// FF FE: UTF-16LE; EF BB: UTF-8. Without a mark, under Detect, a text that
// is strictly well-formed UTF-8 and holds a non-ASCII character is UTF-8 -
// except one whose only non-ASCII character is a two-byte form that is also
// one double-byte character of the page: such a text reads as one GBK
// character as well as one UTF-8 one, and the page's reading is kept.
TextEncoding EncodingOf(const AnsiCodePage& page, MarkKind mark, const ByteText& text, UnmarkedFiles unmarked);

// EncodingOf(page, MarkNone, text, Detect) for a text that arrives in pieces
// cut anywhere: Feed each piece in order, then ask Result. Holds no more
// than a few bytes of its own, and knows early when the text cannot be UTF-8.
class UnmarkedTextCheck {
 public:
  void Feed(const char* s, std::size_t n);
  // Malformed UTF-8 was seen: the text is code-page text whatever follows.
  bool Settled() const { return malformed_; }
  // After the last piece.
  TextEncoding Result(const AnsiCodePage& page) const;

 private:
  void CheckWhole(const char* s, std::size_t n);

  bool malformed_ = false;
  bool anyNonAscii_ = false;
  bool moreNonAscii_ = false;  // a byte of 0x80 or above behind the first non-ASCII character
  unsigned char first_[2] = {};
  // A character cut by the end of the last piece.
  unsigned char pending_[4] = {};
  std::size_t pendingLength_ = 0;
};

}  // namespace quennow
