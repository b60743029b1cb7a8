#include "Replacement.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "AnsiConversion.h"
#include "SystemCalls.h"

namespace quennow {
namespace {

// Knuth-Morris-Pratt failure function: border[j] is the length of the longest
// proper prefix of needle[0..j) that is also its suffix.
std::vector<std::size_t> Borders(const ByteText& needle) {
  std::vector<std::size_t> border(needle.size() + 1, 0);
  std::size_t k = 0;
  for (std::size_t j = 1; j < needle.size(); ++j) {
    while (k > 0 && needle[j] != needle[k]) k = border[k];
    if (needle[j] == needle[k]) ++k;
    border[j + 1] = k;
  }
  return border;
}

// Finds, in increasing order, every position where the needle matches inside
// [0, limit), and lets the caller accept or reject each one.
//
// The cheap path is memmem from a start position. After a rejected match the
// next match may overlap it; restarting memmem right behind it would compare
// the overlapping bytes again for every candidate, which is quadratic for a
// periodic needle in periodic text. So after a rejection the search continues
// as KMP from the end of the rejected match (nothing is compared twice) until
// no partial match remains, then drops back to memmem.
class MatchFinder {
 public:
  MatchFinder(const char* text, std::size_t limit, const ByteText& needle)
      : text_(text), limit_(limit), needle_(needle), border_(Borders(needle)) {}

  // Next match at or after `from` (when not in the KMP phase). Returns false at the end.
  bool Next(std::size_t from, std::size_t& at) {
    const std::size_t m = needle_.size();
    if (matched_ == 0) {
      if (!Find(from, at)) return false;
      scan_ = at + m;
      return true;
    }
    // KMP phase: needle[0..matched_) matches text ending at scan_.
    while (scan_ < limit_) {
      const char c = text_[scan_];
      while (matched_ > 0 && needle_[matched_] != c) matched_ = border_[matched_];
      if (needle_[matched_] == c) ++matched_;
      ++scan_;
      if (matched_ == m) {
        at = scan_ - m;
        matched_ = 0;  // the caller says Rejected() to resume overlapping matches
        return true;
      }
      if (matched_ == 0) return Next(scan_, at);
    }
    matched_ = 0;
    return false;
  }

  // Leftmost match starting at or after `from`. Dense candidates (a short
  // needle in text full of them) are found by a short byte loop, which is
  // cheaper than a library call per candidate; sparse ones by memmem, which
  // is vectorised and linear. The loop looks at no more than kProbe
  // positions per call, and every call that finds a match moves the search
  // at least one needle length on, so the total stays linear.
  bool Find(std::size_t from, std::size_t& at) const {
    constexpr std::size_t kProbe = 32;
    const std::size_t m = needle_.size();
    if (from + m > limit_) return false;
    const std::size_t lastStart = limit_ - m;
    const char first = needle_[0];
    const std::size_t probeEnd = std::min(lastStart + 1, from + kProbe);
    for (std::size_t i = from; i < probeEnd; ++i) {
      if (text_[i] == first && std::memcmp(text_ + i + 1, needle_.data() + 1, m - 1) == 0) {
        at = i;
        return true;
      }
    }
    if (probeEnd > lastStart) return false;
    const void* hit = memmem(text_ + probeEnd, limit_ - probeEnd, needle_.data(), m);
    if (!hit) return false;
    at = static_cast<std::size_t>(static_cast<const char*>(hit) - text_);
    return true;
  }

  // The last match was rejected: the next one may overlap it.
  void Rejected() { matched_ = border_[needle_.size()]; }
  // The last match was accepted: nothing may overlap it.
  void Accepted() { matched_ = 0; }
  // Where the search goes on after a rejection (the end of the rejected match).
  std::size_t ScanPosition() const { return scan_; }

 private:
  const char* text_;
  std::size_t limit_;
  const ByteText& needle_;
  std::vector<std::size_t> border_;
  std::size_t matched_ = 0;
  std::size_t scan_ = 0;
};

// Calls occurrence(p) for every occurrence, from the left, in a text of
// `size` bytes. The callback may overwrite bytes before p + m: the search
// never looks behind the end of the last occurrence again.
template <typename OnOccurrence>
void ForEachOccurrence(const AnsiLeadByteSet& leadBytes, const char* s, std::size_t size, const ByteText& search,
                       OnOccurrence occurrence) {
  const std::size_t m = search.size();
  if (m == 0 || size == 0) return;
  const auto* u = reinterpret_cast<const unsigned char*>(s);
  const void* nul = std::memchr(s, 0, size);
  // Every occurrence lies before the first NUL byte, so the searched region of
  // every rest ends there too.
  const std::size_t limit = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - s) : size;

  std::size_t restStart = 0;
  // Parity of the run of lead bytes that ends at `known`, counted from restStart.
  std::size_t known = 0;
  bool knownOdd = false;

  MatchFinder finder(s, limit, search);
  std::size_t from = 0;
  std::size_t p = 0;
  while (finder.Next(from, p)) {
    // Count lead bytes back from p, but never past `known`, whose parity we
    // carry: each byte is walked at most once between two occurrences.
    std::size_t j = p;
    while (j > known && leadBytes.Contains(u[j - 1])) --j;
    const bool odd = j > known ? ((p - j) & 1) != 0 : (((p - known) & 1) != 0) != knownOdd;
    known = p;
    knownOdd = odd;
    if (p > restStart && odd) {
      finder.Rejected();
      // With no overlap possible the next match starts behind this one.
      from = finder.ScanPosition();
      continue;
    }
    occurrence(p);
    restStart = p + m;
    known = restStart;
    knownOdd = false;
    finder.Accepted();
    from = restStart;
  }
}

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
