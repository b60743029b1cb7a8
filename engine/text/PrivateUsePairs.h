#pragma once
// The two-byte codes that code page 936 maps into the private-use area and
// GB18030 gives characters of their own: ḿ and ǹ, the € of A2 E3, the
// ideographic description characters, the CJK radicals of FE 50 .. FE A0,
// and the vertical punctuation of A6 D9 .. A6 F3. The user-defined areas
// both tables leave in private use (AA A1 .. AF FE, F8 A1 .. FE FE,
// A1 40 .. A7 A0) are not among them.
//
// GB18030 as revised in 2022 moved 24 of them out of the private-use area
// (`moved`): 18 onto characters the 2005 table gave four-byte forms
// (U+9FB4..U+9FBB, U+FE10..U+FE19), 6 onto characters beyond U+FFFF
// (FE 51 is U+20087). The program reads and writes the revised table, and
// takes the 2005 forms (those four-byte forms, and the private-use units)
// for the same characters.
//
// The table is the system's neither on Linux (ICU follows 2005) nor on
// every Windows, so it is written out here; a test compares it with the C
// library's GB18030 (which follows 2022) on every code.

#include <cstdint>
#include <span>

namespace quennow {

struct PrivateUsePair {
  std::uint16_t bytes;         // lead byte << 8 | trail byte
  char32_t character;          // what GB18030 reads there
  char16_t privateUse;         // what code page 936 (and the 2005 table, where moved) reads there
  bool moved;                  // the 2005 table read `privateUse` too
  std::uint16_t fourByteForm;  // moved within the plane: the number (FourByteForm.h) of the
                               // form 2005 gave `character`; 0 otherwise
};

// The moved characters beyond U+FFFF lie in this range: a character outside
// it needs no look-up (the walk over GB18030 text asks for every one).
inline constexpr char32_t kFirstMovedBeyondPlane = 0x20087;
inline constexpr char32_t kLastMovedBeyondPlane = 0x241FE;

// In the order of their bytes.
std::span<const PrivateUsePair> PrivateUsePairs();

// The entry of a lead and trail byte; null when they are none.
const PrivateUsePair* FindPrivateUsePair(unsigned char lead, unsigned char trail);

// The moved entry whose `character` or `privateUse` is `c`; null for any other.
const PrivateUsePair* FindMovedCharacter(char32_t c);

}  // namespace quennow
