#include "ConversionRefusal.h"

#include <string_view>

#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "UserText.h"
#include "Wtf8.h"

namespace quennow {
namespace {

bool IsBreak(char c) { return c == '\n' || c == '\r'; }

// Where the line holding s[n] starts, and how many lines end before it.
std::size_t LineStart(const char* s, std::size_t n, std::size_t& line) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (s[i] == '\r' || (s[i] == '\n' && (i == 0 || s[i - 1] != '\r'))) ++line;
    if (IsBreak(s[i])) start = i + 1;
  }
  return start;
}

// Whether s[0..n) of bytes or (units) of 16-bit units starts with LF, and ends with CR.
bool LeadingLf(const char* s, std::size_t n, bool units) {
  return n >= (units ? 2u : 1u) && s[0] == '\n' && (!units || s[1] == 0);
}
bool TrailingCr(const char* s, std::size_t n, bool units) {
  if (units) return n >= 2 && s[n - 2] == '\r' && s[n - 1] == 0;
  return n >= 1 && s[n - 1] == '\r';
}

// A position at the start of a text's first line, with what the text's ends hold.
TextPosition Ends(const char* s, std::size_t n, bool units) {
  TextPosition p;
  p.afterCr = TrailingCr(s, n, units);
  p.leadingLf = LeadingLf(s, n, units);
  return p;
}

// Lines ended in s[0..n) of bytes, or (units) of 16-bit units on even
// offsets: every LF, and (with kCr) every CR that no LF follows within s.
template <bool kCr>
std::size_t CountLineBreaks(const char* s, std::size_t n, bool units) {
  const std::size_t step = units ? 2 : 1;
  std::size_t count = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i feed = units ? _mm_set1_epi16(0x000A) : _mm_set1_epi8('\n');
  const __m128i ret = units ? _mm_set1_epi16(0x000D) : _mm_set1_epi8('\r');
  const __m128i zero = _mm_setzero_si128();
  __m128i sums = zero;
  // Each byte lane counts its breaks for up to 255 blocks (at most one a
  // block: where an LF follows a CR, the pair's mask takes the CR's count
  // back), then the lanes are added up: no population count per block (a
  // library call on the baseline x86-64 build). The bytes one step further
  // on are read too, to pair the block's last CR.
  while (i + 16 + step <= n) {
    std::size_t blocks = (n - i - step) / 16;
    if (blocks > 255) blocks = 255;
    __m128i counts = zero;
    for (; blocks > 0; --blocks, i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      counts = _mm_sub_epi8(counts, units ? _mm_cmpeq_epi16(v, feed) : _mm_cmpeq_epi8(v, feed));
      if constexpr (kCr) {
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + step));
        const __m128i rets = units ? _mm_cmpeq_epi16(v, ret) : _mm_cmpeq_epi8(v, ret);
        const __m128i pairs = _mm_and_si128(rets, units ? _mm_cmpeq_epi16(next, feed) : _mm_cmpeq_epi8(next, feed));
        counts = _mm_add_epi8(_mm_sub_epi8(counts, rets), pairs);
      }
    }
    sums = _mm_add_epi64(sums, _mm_sad_epu8(counts, zero));
  }
  count = static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
          static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  if (units) count /= 2;  // both bytes of a unit count
#endif
  const auto isUnit = [&](std::size_t at, char c) { return s[at] == c && (!units || s[at + 1] == 0); };
  // As the blocks count: every LF, and every CR that no LF follows.
  for (; i + step <= n; i += step) {
    if (isUnit(i, '\n') || (kCr && isUnit(i, '\r') && !(i + 2 * step <= n && isUnit(i + step, '\n')))) ++count;
  }
  return count;
}

// Most text has no CR at all: one look for it spares the blocks a compare.
std::size_t CountLineBreaks(const char* s, std::size_t n, bool units) {
  return std::memchr(s, '\r', n) == nullptr ? CountLineBreaks<false>(s, n, units) : CountLineBreaks<true>(s, n, units);
}

// Where the last line of s[0..n) starts (0 when no line break is in it).
std::size_t LastLineStart(const char* s, std::size_t n, bool units) {
  if (!units) {
#ifdef _WIN32  // no memrchr in the Windows C library
    const std::size_t found = std::string_view(s, n).find_last_of("\r\n");
    return found == std::string_view::npos ? 0 : found + 1;
#else
    const auto* feed = static_cast<const char*>(memrchr(s, '\n', n));
    const auto* ret = static_cast<const char*>(memrchr(s, '\r', n));
    const char* last = feed > ret ? feed : ret;  // null is below both
    return last ? static_cast<std::size_t>(last - s) + 1 : 0;
#endif
  }
  for (std::size_t i = n & ~std::size_t{1}; i >= 2; i -= 2) {
    if (IsBreak(s[i - 2]) && s[i - 1] == 0) return i;
  }
  return 0;
}

template <typename After>
TextPosition Advance(TextPosition before, const char* s, std::size_t n, bool units, After after) {
  const std::size_t start = LastLineStart(s, n, units);
  if (start == 0) return Continued(before, after(s, n));
  // An LF in front that ends the CR behind `before` ends no line of its own.
  const std::size_t breaks = CountLineBreaks(s, start, units) - (before.afterCr && LeadingLf(s, n, units) ? 1 : 0);
  TextPosition p = after(s + start, n - start);
  p.line = before.line + breaks;
  p.afterCr = TrailingCr(s, n, units);
  p.leadingLf = false;
  return p;
}

}  // namespace

TextPosition Continued(TextPosition before, TextPosition within) {
  if (before.afterCr && within.leadingLf) {
    // That LF belonged to the CR in front: its line was counted there.
    --within.line;
    within.leadingLf = false;
  }
  if (within.line == 1) {
    const bool empty = within.column == 1 && !within.afterCr;
    return TextPosition{before.line, before.column + within.column - 1, empty ? before.afterCr : within.afterCr};
  }
  return TextPosition{before.line + within.line - 1, within.column, within.afterCr};
}

TextPosition AdvanceUtf8(TextPosition before, const char* s, std::size_t n) {
  return Advance(before, s, n, false, PositionAfterUtf8);
}

TextPosition AdvanceAnsi(TextPosition before, const AnsiLeadByteSet& leadBytes, const char* s, std::size_t n) {
  return Advance(before, s, n, false,
                 [&](const char* piece, std::size_t size) { return PositionAfterAnsi(leadBytes, piece, size); });
}

TextPosition AdvanceUtf16(TextPosition before, const char* s, std::size_t n) {
  return Advance(before, s, n, true, PositionAfterUtf16);
}

TextPosition PositionAfterUtf8(const char* s, std::size_t n) {
  TextPosition p = Ends(s, n, false);
  for (std::size_t i = LineStart(s, n, p.line); i < n; ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++p.column;
  }
  return p;
}

TextPosition PositionAfterAnsi(const AnsiLeadByteSet& leadBytes, const char* s, std::size_t n) {
  TextPosition p = Ends(s, n, false);
  std::size_t i = LineStart(s, n, p.line);
  // A line break is never the second byte of a character of an ASCII-based
  // page, so each line starts on a character.
  while (i < n) {
    i += leadBytes.Contains(static_cast<unsigned char>(s[i])) ? 2 : 1;
    ++p.column;
  }
  return p;
}

TextPosition PositionAfterUtf16(const char* s, std::size_t n) {
  TextPosition p = Ends(s, n, true);
  const std::size_t start = LastLineStart(s, n, true);
  p.line += CountLineBreaks(s, start, true);
  for (std::size_t i = start; i + 1 < n; i += 2) {
    const auto high = static_cast<unsigned char>(s[i + 1]);
    if (high < 0xDC || high > 0xDF) ++p.column;  // the second half of a pair is no new character
  }
  return p;
}

std::string AtPosition(TextPosition position) {
  return "at line " + std::to_string(position.line) + ", column " + std::to_string(position.column);
}

std::string HexBytes(const char* s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(static_cast<unsigned char>(s[i])));
    if (i != 0) out += ' ';
    out += hex;
  }
  return out;
}

std::string NamedCharacter(char32_t c) {
  std::string name = CharacterName(c);
  if (!IsInvisibleCharacter(c)) {
    name += " \"";
    AppendUtf8(name, c);
    name += '"';
  }
  return name;
}

}  // namespace quennow
