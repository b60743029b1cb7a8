#pragma once
// Deciding what a file's text is from its mark and its bytes.

#include "AnsiCodePage.h"
#include "ByteText.h"
#include "ShortTextReading.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

namespace quennow {

// What to make of a file without a mark.
enum class UnmarkedFiles : std::uint8_t {
  Detect,    // well-formed UTF-8 with a non-ASCII character is UTF-8; the rest is code-page text
  CodePage,  // always code-page text
};

// FF FE: UTF-16LE; EF BB BF: UTF-8. Without a mark, under Detect, a text
// that is strictly well-formed UTF-8 and holds a non-ASCII character is
// UTF-8 - except a short one (up to 8 characters beyond ASCII) whose
// characters are all two-byte forms, each also a double-byte character of
// the page: such a text reads both ways, and is UTF-8 only where its UTF-8
// reading is plausible text and no GBK word alone at a line end
// (ShortTextReading.h).
TextEncoding EncodingOf(const AnsiCodePage& page, MarkKind mark, const ByteText& text, UnmarkedFiles unmarked);

// What EncodingOf decides from the mark and `unmarked` alone; nothing where
// the text itself must be read to tell.
std::optional<TextEncoding> EncodingOfMark(MarkKind mark, UnmarkedFiles unmarked);

// EncodingOf(page, MarkNone, text, Detect) for a text that arrives in pieces
// cut anywhere: Feed each piece in order, then ask Result. Holds no more
// than a few bytes of its own, and knows early when the text cannot be UTF-8.
//
// A text that is UTF-8 but for a few damaged places (a byte lost or added by
// a faulty copy) is told apart from code-page text by how much well-formed
// UTF-8 stands around the damage: in code-page text, sequences that happen
// to be well-formed UTF-8 come with a malformed one every few characters
// (quennow-real-text measures both on real files).
class UnmarkedTextCheck {
 public:
  enum class Utf16Order : std::uint8_t { None, LittleEndian, BigEndian };

  UnmarkedTextCheck() = default;
  // `toTheEnd`: never Settled; the counts take in the whole text (for a
  // file refused later, whose damage is then weighed on all of it).
  explicit UnmarkedTextCheck(bool toTheEnd) : toTheEnd_(toTheEnd) {}

  // At least this many well-formed characters of two to four bytes for each
  // byte that is not UTF-8, and this many in all, make a text damaged UTF-8.
  static constexpr std::size_t kCharactersPerBadByte = 8;
  static constexpr std::size_t kLeastCharacters = 32;

  void Feed(const char* s, std::size_t n);
  // The text is code-page text whatever follows: more pieces change nothing.
  // Never while NUL bytes have been seen: whether they make the text UTF-16
  // is told on all of it.
  bool Settled() const;
  // After the last piece. A damaged text is code-page text here; ask Damaged.
  TextEncoding Result(const AnsiCodePage& page) const;
  // After the last piece: well-formed UTF-8 except at a few places.
  bool Damaged() const;
  // After the last piece: not Damaged, too short to tell, but with at least
  // kCharactersPerBadByte well-formed characters of two to four bytes, and
  // kAmbiguousPerBadByte for each bad byte: it reads as damaged UTF-8 as
  // well as it reads as code-page text (quennow-real-text measures both).
  static constexpr std::size_t kAmbiguousPerBadByte = 4;
  bool Ambiguous() const;
  // Where the first damaged place starts in the text, and its bytes (the
  // first byte and the continuation bytes behind it).
  std::size_t FirstDamage() const;
  std::string DamagedBytes() const;
  // The counts the rule weighs (for measurements).
  std::size_t DamagedPlaces() const { return places_ + (pendingLength_ > 0 ? 1 : 0); }
  std::size_t BadBytes() const { return badBytes_ + pendingLength_; }
  std::size_t MultiByteCharacters() const { return multiByte_; }
  // The most bad bytes at one damaged place: a byte lost, added or changed
  // leaves a few; a stretch of code-page text many.
  std::size_t LongestPlace() const { return std::max(longestPlace_, placeBytes_ + pendingLength_); }
  // After the last piece: UTF-16 without a mark, by the NUL bytes that
  // ASCII-heavy UTF-16 holds at every other byte (the high byte of each
  // ASCII character), counted over the whole text once one is in its first
  // MiB. Text without that pattern may be UTF-16 too; it is not told.
  Utf16Order Utf16WithoutMark() const;

 private:
  void CheckWhole(const char* s, std::size_t n, std::size_t offset);
  void NoteCharacters(const unsigned char* s, std::size_t from, std::size_t n);
  void NoteDamage(const char* s, std::size_t at, std::size_t n, std::size_t offset, std::size_t& length);
  bool Utf8Settled() const;
  void CountNuls(const char* s, std::size_t n);

  bool toTheEnd_ = false;
  std::size_t fed_ = 0;  // bytes fed so far
  // All bytes fed, and the NUL bytes among them at even and at odd offsets:
  // looked for in the first kNulProbe bytes, and from the first one found
  // on to the end.
  static constexpr std::size_t kNulProbe = std::size_t{1} << 20;
  std::size_t bytes_ = 0;
  std::size_t nuls_[2] = {};
  std::size_t places_ = 0;
  std::size_t badBytes_ = 0;
  std::size_t multiByte_ = 0;
  std::size_t firstDamage_ = 0;
  std::size_t lastDamageEnd_ = 0;
  std::size_t placeBytes_ = 0;  // the bad bytes of the last place
  std::size_t longestPlace_ = 0;
  std::string damagedBytes_;
  // The first characters beyond ASCII, for a short text's plausibility
  // (ShortTextReading.h); `nonAscii_` stops counting one above their room.
  static constexpr std::size_t kShortText = 8;
  char32_t shortText_[kShortText] = {};
  std::size_t nonAscii_ = 0;
  // Where those characters stand, and the last byte of the text checked so
  // far (in front of a character that starts the next piece).
  LoneWordWatch lonely_;
  int previous_ = LoneWordWatch::kEdge;
  bool onlyTwoByteForms_ = true;
  // The first character's bytes, and the byte behind it (awaited while the
  // next piece has not come), for a text whose only character beyond ASCII
  // is a three-byte form that reads as two GBK characters with it.
  unsigned char firstForm_[4] = {};
  int afterFirst_ = -1;
  bool awaitingAfterFirst_ = false;
  // A character cut by the end of the last piece.
  unsigned char pending_[4] = {};
  std::size_t pendingLength_ = 0;
};

}  // namespace quennow
