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
// offsets: every LF, and every CR that no LF follows within s.
std::size_t CountLineBreaks(const char* s, std::size_t n, bool units) {
  const std::size_t step = units ? 2 : 1;
  std::size_t count = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i feed = units ? _mm_set1_epi16(0x000A) : _mm_set1_epi8('\n');
  const __m128i ret = units ? _mm_set1_epi16(0x000D) : _mm_set1_epi8('\r');
  const __m128i zero = _mm_setzero_si128();
  __m128i sums = zero;
  // Most text has no CR: until the first, the blocks count LF alone.
  bool crs = false;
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
      const __m128i rets = units ? _mm_cmpeq_epi16(v, ret) : _mm_cmpeq_epi8(v, ret);
      counts = _mm_sub_epi8(counts, units ? _mm_cmpeq_epi16(v, feed) : _mm_cmpeq_epi8(v, feed));
      crs = crs || _mm_movemask_epi8(rets) != 0;
      if (crs) {
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + step));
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
    if (isUnit(i, '\n') || (isUnit(i, '\r') && !(i + 2 * step <= n && isUnit(i + step, '\n')))) ++count;
  }
  return count;
}

// Where the last line of s[0..n) starts (0 when no line break is in it).
std::size_t LastLineStart(const char* s, std::size_t n, bool units) {
  if (!units) {
#ifdef _WIN32  // no memrchr in the Windows C library
    const std::size_t found = std::string_view(s, n).find_last_of("\r\n");
    return found == std::string_view::npos ? 0 : found + 1;
#else
    // A CR counts only behind the last LF: only that stretch is searched.
    const auto* feed = static_cast<const char*>(memrchr(s, '\n', n));
    const std::size_t afterFeed = feed ? static_cast<std::size_t>(feed - s) + 1 : 0;
    const auto* ret = static_cast<const char*>(memrchr(s + afterFeed, '\r', n - afterFeed));
    return ret ? static_cast<std::size_t>(ret - s) + 1 : afterFeed;
#endif
  }
  for (std::size_t i = n & ~std::size_t{1}; i >= 2; i -= 2) {
    if (IsBreak(s[i - 2]) && s[i - 1] == 0) return i;
  }
  return 0;
}

// Characters in a text that holds no line break.
std::size_t ColumnsUtf8(const char* s, std::size_t n) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < n; ++i) columns += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
  return columns;
}

std::size_t ColumnsAnsi(const AnsiLeadByteSet& leadBytes, const char* s, std::size_t n) {
  // A line break is never inside a character of an ASCII-based page, so
  // each line starts on a character.
  const auto* u = reinterpret_cast<const unsigned char*>(s);
  std::size_t columns = 0;
  for (std::size_t i = 0; i < n; i += leadBytes.CharacterLength(u + i, n - i)) ++columns;
  return columns;
}

std::size_t ColumnsUtf16(const char* s, std::size_t n) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i + 1 < n; i += 2) {
    const auto high = static_cast<unsigned char>(s[i + 1]);
    columns += high < 0xDC || high > 0xDF;  // the second half of a pair is no new character
  }
  return columns;
}

// The position behind a whole text: its lines, and the characters of its last.
template <typename Columns>
TextPosition PositionAfter(const char* s, std::size_t n, bool units, Columns columns) {
  TextPosition p = Ends(s, n, units);
  const std::size_t start = LastLineStart(s, n, units);
  p.line += CountLineBreaks(s, start, units);
  p.column += columns(s + start, n - start);
  return p;
}

template <typename Columns>
TextPosition Advance(TextPosition before, const char* s, std::size_t n, bool units, Columns columns) {
  const std::size_t start = LastLineStart(s, n, units);
  if (start == 0) {
    TextPosition within;
    within.column += columns(s, n);
    return Continued(before, within);
  }
  // An LF in front that ends the CR behind `before` ends no line of its own.
  const std::size_t breaks = CountLineBreaks(s, start, units) - (before.afterCr && LeadingLf(s, n, units) ? 1 : 0);
  TextPosition p;
  p.line = before.line + breaks;
  p.column += columns(s + start, n - start);
  p.afterCr = TrailingCr(s, n, units);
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
  return Advance(before, s, n, false, ColumnsUtf8);
}

TextPosition AdvanceAnsi(TextPosition before, const AnsiLeadByteSet& leadBytes, const char* s, std::size_t n) {
  return Advance(before, s, n, false, [&](const char* t, std::size_t size) { return ColumnsAnsi(leadBytes, t, size); });
}

TextPosition AdvanceUtf16(TextPosition before, const char* s, std::size_t n) {
  return Advance(before, s, n, true, ColumnsUtf16);
}

TextPosition PositionAfterUtf8(const char* s, std::size_t n) { return PositionAfter(s, n, false, ColumnsUtf8); }

TextPosition PositionAfterAnsi(const AnsiLeadByteSet& leadBytes, const char* s, std::size_t n) {
  return PositionAfter(s, n, false, [&](const char* t, std::size_t size) { return ColumnsAnsi(leadBytes, t, size); });
}

TextPosition PositionAfterUtf16(const char* s, std::size_t n) { return PositionAfter(s, n, true, ColumnsUtf16); }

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
