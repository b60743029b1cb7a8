#pragma once
// The quick pass of Utf8RunCheck over blocks outside a run, one form for
// each instruction set. A "form" is a three-byte UTF-8 form led by E3..E9
// (what a run counts); a form "stands alone" where the byte right after it,
// or after the one character other than a form that follows it, is beyond
// ASCII and no part of a well-formed character (C0..DF take one
// continuation byte, E0..FF two): that byte ends the run the form makes.

#include <cstddef>

namespace quennow {

constexpr std::size_t kRunBlock = 64;
constexpr std::size_t kRunAhead = 8;  // bytes looked at after a block

inline bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the well-formed character at `b` (2 or 3; F0..FF are taken
// as three-byte leads, as the full check does); 0 where none starts there.
inline int CharacterAt(const unsigned char* b) {
  if (b[0] < 0xC0 || !IsContinuation(b[1])) return 0;
  if (b[0] < 0xE0) return 2;
  return IsContinuation(b[2]) ? 3 : 0;
}

// Whether the form at `form` stands alone (reads 8 bytes after its start).
inline bool StandsAlone(const unsigned char* form) {
  const unsigned char* after = form + 3;
  if (*after < 0x80) return false;
  const int length = CharacterAt(after);
  if (length == 0) return true;
  if (length == 3 && *after >= 0xE3 && *after <= 0xE9) return false;  // a form: a run of two
  after += length;
  return *after >= 0x80 && CharacterAt(after) == 0;
}

// How many of the `blocks` 64-byte blocks at `text` (with kRunAhead bytes
// readable after the last) come first that hold no form or only forms that
// stand alone, and no byte A0 (a no-break space is C2 A0; GB2312 text has no
// such byte, and GBK text seldom); `forms` is set when any of those holds a
// form.
using QuietBlocksFn = std::size_t (*)(const unsigned char* text, std::size_t blocks, bool& forms);

std::size_t QuietBlocksScalar(const unsigned char* text, std::size_t blocks, bool& forms);
std::size_t QuietBlocksSse2(const unsigned char* text, std::size_t blocks, bool& forms);
std::size_t QuietBlocksAvx2(const unsigned char* text, std::size_t blocks, bool& forms);

// The fastest this processor runs.
QuietBlocksFn QuietBlocksHere();

}  // namespace quennow
