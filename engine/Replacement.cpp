#include "Replacement.h"

#include <cstring>

#include "AnsiConversion.h"
#include "OccurrenceSearch.h"
#include "SystemCalls.h"

namespace quennow {
namespace {

// Builds the replaced text in `result`; returns false, leaving `result`
// alone, when there is no occurrence (the common case for most files of a
// batch, which then need no copy at all).
bool ReplaceInto(const AnsiLeadByteSet& leadBytes, const ByteText& source, const ByteText& search,
                 const ByteText& replacement, ByteText& result) {
  const char* s = source.data();
  bool started = false;
  std::size_t copied = 0;  // bytes before this are in result
  ForEachOccurrence(leadBytes, s, source.size(), search, [&](std::size_t p) {
    if (!started) {
      started = true;
      result.clear();
      ReserveLargeText(result, source.size() + (replacement.size() <= search.size() ? 0 : replacement.size()));
    }
    result.append(s + copied, p - copied);
    result.append(replacement);
    CheckTextLength(result.size());
    copied = p + search.size();
  });
  if (!started) return false;
  result.append(s + copied, source.size() - copied);
  CheckTextLength(result.size());
  return true;
}

// The same, in the text itself, for a replacement no longer than the search
// text: the written part never overtakes the part still to be searched, and
// no second buffer of the text's size is needed.
void ReplaceInPlace(const AnsiLeadByteSet& leadBytes, ByteText& text, const ByteText& search,
                    const ByteText& replacement) {
  char* s = text.data();
  std::size_t written = 0;  // end of the finished part
  std::size_t copied = 0;   // start of the part not yet moved
  bool any = false;
  ForEachOccurrence(leadBytes, s, text.size(), search, [&](std::size_t p) {
    any = true;
    std::memmove(s + written, s + copied, p - copied);
    written += p - copied;
    std::memcpy(s + written, replacement.data(), replacement.size());
    written += replacement.size();
    copied = p + search.size();
  });
  if (!any) return;
  std::memmove(s + written, s + copied, text.size() - copied);
  text.resize(written + (text.size() - copied));
}

}  // namespace

ByteText ReplaceAll(const AnsiLeadByteSet& leadBytes, const ByteText& source, const ByteText& search,
                    const ByteText& replacement) {
  ByteText result;
  if (!ReplaceInto(leadBytes, source, search, replacement, result)) return source;
  return result;
}

void ReplaceText(const AnsiCodePage& page, ByteText& text, MarkKind mark, const ByteText& search,
                 const ByteText& replacement) {
  if (search.empty()) return;
  const bool utf8 = mark == MarkKind::MarkUtf8;
  const ByteText find = utf8 ? AnsiTextToUtf8(page, search) : search;
  const ByteText put = utf8 ? AnsiTextToUtf8(page, replacement) : replacement;
  if (put.size() <= find.size()) {
    ReplaceInPlace(page.LeadBytes(), text, find, put);
    return;
  }
  ByteText result;
  if (ReplaceInto(page.LeadBytes(), text, find, put, result)) text = std::move(result);
}

}  // namespace quennow
