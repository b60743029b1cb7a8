/*
 * Feeds a text held in memory to a StreamedReplacement as one piece and gathers what it emits. The
 * entry points differ in how they set up the stream and what they return; two of them overwrite
 * the caller's text, and only when something was replaced.
 */
#include "Replacement.h"

#include "StreamedReplacement.h"

namespace quennow {
namespace {

// The whole text as one piece of a streamed replacement: the run and these
// functions find and replace by the same code.
std::size_t ReplaceWhole(StreamedReplacement& replacement, const ByteText& source, ByteText& result) {
  result.reserve(source.size());
  // Passing true for the last piece makes the stream decide every position now and hold no bytes
  // back.
  replacement.Feed(source.data(), source.size(), true,
                   [&](const char* data, std::size_t size, bool) { result.append(data, size); });
  CheckTextLength(result.size());
  return replacement.Occurrences();
}

}  // namespace

ByteText ReplaceAll(const AnsiLeadByteSet& leadBytes, const ByteText& source, const ByteText& search,
                    const ByteText& replacement) {
  if (search.empty()) return source;
  StreamedReplacement streamed(leadBytes, search, replacement);
  ByteText result;
  ReplaceWhole(streamed, source, result);
  return result;
}

std::size_t ReplaceText(const AnsiCodePage& page, ByteText& text, TextEncoding encoding, const ByteText& search,
                        const ByteText& replacement) {
  // Returns before the stream is built, so no text is converted.
  if (search.empty()) return 0;
  StreamedReplacement streamed(page, encoding, search, replacement);
  ByteText result;
  const std::size_t count = ReplaceWhole(streamed, text, result);
  // With no occurrence the result equals the text, which keeps its buffer.
  if (count != 0) text = std::move(result);
  return count;
}

std::vector<std::size_t> ReplaceTextByTable(const AnsiCodePage& page, ByteText& text, TextEncoding encoding,
                                            const ReplacementTable& table) {
  StreamedReplacement streamed(page, encoding, table);
  ByteText result;
  if (ReplaceWhole(streamed, text, result) != 0) text = std::move(result);
  return streamed.OccurrencesByPair();
}

}  // namespace quennow
