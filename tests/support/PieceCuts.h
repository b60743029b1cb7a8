#pragma once
// Runs the streamed replacement and encoding check over a text cut into
// pieces, and the whole-text functions over the text at once, so that a test
// or a fuzzer can compare the two.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "AnsiConversion.h"
#include "ConversionRefusal.h"
#include "Replacement.h"
#include "StreamedConversion.h"
#include "StreamedReplacement.h"
#include "Utf16Text.h"
#include "TextEncoding.h"

namespace quennow::testing {

// The lengths of the pieces, used in turn: `cuts` of 1 to 255 each (a zero
// length counts as one). UTF-16 text is cut on units except at its end.
inline std::size_t PieceLength(const std::string& cuts, std::size_t index, bool units) {
  std::size_t length = cuts.empty() ? 1 : static_cast<unsigned char>(cuts[index % cuts.size()]);
  if (length == 0) length = 1;
  if (units) length = (length + 1) & ~std::size_t{1};
  return length;
}

// The replaced text, streamed; nothing when the search or replacement text
// cannot be put into the encoding (as ReplaceText then throws too).
inline std::optional<ByteText> StreamedReplace(const AnsiCodePage& page, const ByteText& text, TextEncoding encoding,
                                               const ByteText& search, const ByteText& replacement,
                                               const std::string& cuts) {
  // A window of the caller's with bytes left from an earlier text, as a run
  // hands one on from file to file.
  ByteText window(7, 'Z');
  std::optional<StreamedReplacement> streamed;
  try {
    streamed.emplace(page, encoding, search, replacement, &window);
  } catch (const ConversionRefused&) {
    return std::nullopt;
  }
  ByteText out;
  const auto emit = [&](const char* data, std::size_t size, bool) { out.append(data, size); };
  std::size_t at = 0;
  for (std::size_t piece = 0;; ++piece) {
    const std::size_t length = std::min(PieceLength(cuts, piece, encoding == TextEncoding::Utf16Le), text.size() - at);
    const bool last = at + length == text.size();
    if (piece % 2 == 0) {
      streamed->Feed(text.data() + at, length, last, emit);
    } else {
      // Read where the window has room for it, as a run reads a file's pieces.
      char* to = streamed->Space(length);
      std::copy_n(text.data() + at, length, to);
      streamed->Feed(to, length, last, emit);
    }
    at += length;
    if (last) return out;
  }
}

inline std::optional<ByteText> WholeReplace(const AnsiCodePage& page, ByteText text, TextEncoding encoding,
                                            const ByteText& search, const ByteText& replacement) {
  try {
    ReplaceText(page, text, encoding, search, replacement);
  } catch (const ConversionRefused&) {
    return std::nullopt;
  }
  return text;
}

inline TextEncoding StreamedEncodingOf(const AnsiCodePage& page, const ByteText& text, const std::string& cuts) {
  UnmarkedTextCheck check;
  std::size_t at = 0;
  for (std::size_t piece = 0; at < text.size() && !check.Settled(); ++piece) {
    const std::size_t length = std::min(PieceLength(cuts, piece, false), text.size() - at);
    check.Feed(text.data() + at, length);
    at += length;
  }
  return check.Result(page);
}

// A conversion's bytes, or "refused: " and its message.
inline std::string WholeConvert(const AnsiCodePage& page, const ByteText& text, TextEncoding encoding, bool toPage) {
  try {
    if (encoding == TextEncoding::Utf16Le) return toPage ? Utf16LeToAnsi(page, text) : Utf16LeToUtf8(text);
    return toPage ? Utf8TextToAnsi(page, text) : AnsiTextToUtf8(page, text);
  } catch (const ConversionRefused& refused) {
    return std::string("refused: ") + refused.what();
  }
}

// Feeds `text` to `conversion` in pieces of nextLength(piece) bytes (cut to
// what is left): the converted text, or "refused: " and the refusal.
template <typename NextLength>
std::string FeedInPieces(StreamedConversion& conversion, const ByteText& text, NextLength nextLength) {
  std::string out;
  try {
    std::size_t at = 0;
    for (std::size_t piece = 0;; ++piece) {
      const std::size_t length = std::min<std::size_t>(nextLength(piece), text.size() - at);
      const bool last = at + length == text.size();
      out += conversion.Feed(text.data() + at, length, last);
      at += length;
      if (last) return out;
    }
  } catch (const ConversionRefused& refused) {
    return std::string("refused: ") + refused.what();
  }
}

inline std::string StreamedConvert(const AnsiCodePage& page, const ByteText& text, TextEncoding encoding, bool toPage,
                                   const std::string& cuts) {
  StreamedConversion conversion(page, encoding, toPage);
  return FeedInPieces(conversion, text, [&](std::size_t piece) { return PieceLength(cuts, piece, false); });
}

}  // namespace quennow::testing
