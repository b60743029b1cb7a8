#include "Replacement.h"

#include <cstring>

#include "AnsiConversion.h"
#include "OccurrenceSearch.h"
#include "SystemCalls.h"
#include "Utf16Text.h"

namespace quennow {
namespace {

// Builds the replaced text in `result`; returns false, leaving `result`
// alone, when there is no occurrence (the common case for most files of a
// batch, which then need no copy at all).
// `forEach(text, size, search, callback)` finds the occurrences.
template <typename ForEach>
std::size_t ReplaceInto(ForEach forEach, const ByteText& source, const ByteText& search, const ByteText& replacement,
                        ByteText& result) {
  const char* s = source.data();
  std::size_t count = 0;
  bool started = false;
  std::size_t copied = 0;  // bytes before this are in result
  forEach(s, source.size(), search, [&](std::size_t p) {
    if (!started) {
      started = true;
      result.clear();
      ReserveLargeText(result, source.size() + (replacement.size() <= search.size() ? 0 : replacement.size()));
    }
    result.append(s + copied, p - copied);
    result.append(replacement);
    CheckTextLength(result.size());
    copied = p + search.size();
    ++count;
  });
  if (!started) return 0;
  result.append(s + copied, source.size() - copied);
  CheckTextLength(result.size());
  return count;
}

// The same, in the text itself, for a replacement no longer than the search
// text: the written part never overtakes the part still to be searched, and
// no second buffer of the text's size is needed.
template <typename ForEach>
std::size_t ReplaceInPlace(ForEach forEach, ByteText& text, const ByteText& search, const ByteText& replacement) {
  char* s = text.data();
  std::size_t written = 0;  // end of the finished part
  std::size_t copied = 0;   // start of the part not yet moved
  std::size_t count = 0;
  forEach(s, text.size(), search, [&](std::size_t p) {
    ++count;
    std::memmove(s + written, s + copied, p - copied);
    written += p - copied;
    std::memcpy(s + written, replacement.data(), replacement.size());
    written += replacement.size();
    copied = p + search.size();
  });
  if (count == 0) return 0;
  std::memmove(s + written, s + copied, text.size() - copied);
  text.resize(written + (text.size() - copied));
  return count;
}

// The search of code-page or UTF-8 text; the lead bytes decide the character rule.
struct ByteSearch {
  const AnsiLeadByteSet& leadBytes;
  template <typename OnOccurrence>
  void operator()(const char* s, std::size_t size, const ByteText& search, OnOccurrence occurrence) const {
    ForEachOccurrence(leadBytes, s, size, search, occurrence);
  }
};

struct Utf16Search {
  template <typename OnOccurrence>
  void operator()(const char* s, std::size_t size, const ByteText& search, OnOccurrence occurrence) const {
    ForEachUtf16Occurrence(s, size, search, occurrence);
  }
};

template <typename ForEach>
std::size_t Replace(ForEach forEach, ByteText& text, const ByteText& find, const ByteText& put) {
  if (put.size() <= find.size()) return ReplaceInPlace(forEach, text, find, put);
  ByteText result;
  const std::size_t count = ReplaceInto(forEach, text, find, put, result);
  if (count != 0) text = std::move(result);
  return count;
}

// UTF-8 text needs no rule of its own: the search text is well-formed UTF-8,
// so every byte-exact match of it starts and ends on a character.
const AnsiLeadByteSet kNoLeadBytes;

}  // namespace

ByteText ReplaceAll(const AnsiLeadByteSet& leadBytes, const ByteText& source, const ByteText& search,
                    const ByteText& replacement) {
  ByteText result;
  if (ReplaceInto(ByteSearch{leadBytes}, source, search, replacement, result) == 0) return source;
  return result;
}

std::size_t ReplaceText(const AnsiCodePage& page, ByteText& text, TextEncoding encoding, const ByteText& search,
                        const ByteText& replacement) {
  if (search.empty()) return 0;
  switch (encoding) {
    case TextEncoding::CodePage:
      return Replace(ByteSearch{page.LeadBytes()}, text, search, replacement);
    case TextEncoding::Utf8:
      return Replace(ByteSearch{kNoLeadBytes}, text, AnsiTextToUtf8(page, search), AnsiTextToUtf8(page, replacement));
    case TextEncoding::Utf16Le:
      return Replace(Utf16Search{}, text, AnsiTextToUtf16Le(page, search), AnsiTextToUtf16Le(page, replacement));
  }
  return 0;
}

}  // namespace quennow
