#pragma once
// Text of files marked FF FE: UTF-16 little-endian, two bytes a unit. Such a
// text is searched on whole units, and converted to UTF-8 or the code page
// exactly or not at all.

#include <cstddef>
#include <cstring>
#include <vector>

#include "AnsiCodePage.h"
#include "ByteText.h"
#include "ConversionRefusal.h"

namespace quennow {

// Code-page text (a search or replacement text) as UTF-16LE bytes.
ByteText AnsiTextToUtf16Le(const AnsiCodePage& page, const ByteText& text);

// UTF-16LE to UTF-8 (a pair of surrogate halves becomes one four-byte form).
// Throws ConversionRefused for a half without its partner, or an odd byte at
// the end.
ByteText Utf16LeToUtf8(const ByteText& text);

// UTF-16LE to the code page. Throws ConversionRefused for a character the
// page lacks, a half without its partner, or an odd byte at the end.
ByteText Utf16LeToAnsi(const AnsiCodePage& page, const ByteText& text);

// The same for a text that arrives in pieces, as AnsiPieceToUtf8 does
// (AnsiConversion.h): the line and column of a refusal are counted on from
// `start`, and the bytes of a unit the piece's end may pair or cut are left
// for the next piece.
std::size_t Utf16LePieceToUtf8(const char* piece, std::size_t n, bool last, TextPosition start, ByteText& out);
std::size_t Utf16LePieceToAnsi(const AnsiCodePage& page, const char* piece, std::size_t n, bool last,
                               TextPosition start, ByteText& out);

// Calls occurrence(p) for every occurrence of `needle` (UTF-16LE bytes, whole
// units) in s[0..size), from the left and without overlap. Matches start on
// units, never between a unit's two bytes, and lie in front of the first
// 0000 unit. The callback may overwrite bytes before p + needle.size().
// Knuth-Morris-Pratt over units: linear for every input.
template <typename OnOccurrence>
void ForEachUtf16Occurrence(const char* s, std::size_t size, const ByteText& needle, OnOccurrence occurrence) {
  const std::size_t m = needle.size() / 2;
  if (m == 0) return;
  auto unitAt = [](const char* p, std::size_t i) {
    char16_t u;
    std::memcpy(&u, p + 2 * i, 2);
    return u;
  };
  for (std::size_t j = 0; j < m; ++j) {
    if (unitAt(needle.data(), j) == 0) return;  // a 0000 unit ends the searched part
  }
  // border[j]: length of the longest proper border of the needle's first j + 1 units.
  std::vector<std::size_t> border(m, 0);
  for (std::size_t j = 1, k = 0; j < m; ++j) {
    while (k > 0 && unitAt(needle.data(), j) != unitAt(needle.data(), k)) k = border[k - 1];
    if (unitAt(needle.data(), j) == unitAt(needle.data(), k)) ++k;
    border[j] = k;
  }
  const std::size_t units = size / 2;
  std::size_t k = 0;  // units of the needle matched so far
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t u = unitAt(s, i);
    if (u == 0) return;
    while (k > 0 && u != unitAt(needle.data(), k)) k = border[k - 1];
    if (u == unitAt(needle.data(), k)) ++k;
    if (k == m) {
      occurrence(2 * (i + 1 - m));
      k = 0;  // no overlap: the next occurrence starts behind this one
    }
  }
}

}  // namespace quennow
