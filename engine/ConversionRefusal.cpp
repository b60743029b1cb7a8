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

// Where the line holding s[n] starts, and how many lines end before it.
std::size_t LineStart(const char* s, std::size_t n, std::size_t& line) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (s[i] == '\n') {
      ++line;
      start = i + 1;
    }
  }
  return start;
}

// Line feeds in s[0..n): bytes 0A, or (units) 0A 00 on even offsets.
std::size_t CountLineFeeds(const char* s, std::size_t n, bool units) {
  std::size_t count = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i feed = units ? _mm_set1_epi16(0x000A) : _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  __m128i sums = zero;
  // Each byte lane counts its feeds for up to 255 blocks, then the lanes are
  // added up: no population count per block (a library call on the
  // baseline x86-64 build).
  while (i + 16 <= n) {
    std::size_t blocks = (n - i) / 16;
    if (blocks > 255) blocks = 255;
    __m128i counts = zero;
    for (; blocks > 0; --blocks, i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      counts = _mm_sub_epi8(counts, units ? _mm_cmpeq_epi16(v, feed) : _mm_cmpeq_epi8(v, feed));
    }
    sums = _mm_add_epi64(sums, _mm_sad_epu8(counts, zero));
  }
  count = static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
          static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  if (units) count /= 2;  // both bytes of a unit count
#endif
  if (units) {
    for (; i + 1 < n; i += 2) count += s[i] == '\n' && s[i + 1] == 0;
  } else {
    for (; i < n; ++i) count += s[i] == '\n';
  }
  return count;
}

// Where the last line of s[0..n) starts (0 when no line feed is in it).
std::size_t LastLineStart(const char* s, std::size_t n, bool units) {
  if (!units) {
#ifdef _WIN32  // no memrchr in the Windows C library
    const std::size_t feed = std::string_view(s, n).rfind('\n');
    return feed == std::string_view::npos ? 0 : feed + 1;
#else
    const void* feed = memrchr(s, '\n', n);
    return feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - s) + 1 : 0;
#endif
  }
  for (std::size_t i = n & ~std::size_t{1}; i >= 2; i -= 2) {
    if (s[i - 2] == '\n' && s[i - 1] == 0) return i;
  }
  return 0;
}

template <typename After>
TextPosition Advance(TextPosition before, const char* s, std::size_t n, bool units, After after) {
  const std::size_t start = LastLineStart(s, n, units);
  if (start == 0) return Continued(before, after(s, n));
  return TextPosition{before.line + CountLineFeeds(s, start, units), after(s + start, n - start).column};
}

}  // namespace

TextPosition Continued(TextPosition before, TextPosition within) {
  if (within.line == 1) return TextPosition{before.line, before.column + within.column - 1};
  return TextPosition{before.line + within.line - 1, within.column};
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
  TextPosition p;
  for (std::size_t i = LineStart(s, n, p.line); i < n; ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++p.column;
  }
  return p;
}

TextPosition PositionAfterAnsi(const AnsiLeadByteSet& leadBytes, const char* s, std::size_t n) {
  TextPosition p;
  std::size_t i = LineStart(s, n, p.line);
  // A line feed is never the second byte of a character of an ASCII-based
  // page, so each line starts on a character.
  while (i < n) {
    i += leadBytes.Contains(static_cast<unsigned char>(s[i])) ? 2 : 1;
    ++p.column;
  }
  return p;
}

TextPosition PositionAfterUtf16(const char* s, std::size_t n) {
  TextPosition p;
  std::size_t start = 0;
  for (std::size_t i = 0; i + 1 < n; i += 2) {
    if (s[i] == '\n' && s[i + 1] == 0) {
      ++p.line;
      start = i + 2;
    }
  }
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
  // Controls and surrogate halves have nothing to show.
  const bool visible = c >= 0x20 && !(c >= 0x7F && c < 0xA0) && !(c >= 0xD800 && c <= 0xDFFF);
  std::string name = CharacterName(c);
  if (visible) {
    name += " \"";
    AppendUtf8(name, c);
    name += '"';
  }
  return name;
}

}  // namespace quennow
