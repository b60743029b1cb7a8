#include "OccurrenceSearch.h"

#include <cstring>
#include <vector>

#include "FirstMatch.h"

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

// Every position where the needle matches in [from, limit), in increasing
// order; the caller accepts or rejects each one. After a rejection the search
// goes on as KMP from the end of the rejected match (nothing is compared
// twice) until no partial match remains, then drops back to memmem.
class MatchFinder {
 public:
  MatchFinder(const char* text, std::size_t limit, const ByteText& needle)
      : text_(text), limit_(limit), needle_(needle), border_(Borders(needle)) {}

  // Next match at or after `from` (when not in the KMP phase). Returns false at the end.
  bool Next(std::size_t from, std::size_t& at) {
    const std::size_t m = needle_.size();
    if (matched_ == 0) {
      if (from > limit_ || limit_ - from < m) return false;
      const char* hit = FirstMatch(text_ + from, limit_ - from, needle_.data(), m, border_);
      if (!hit) return false;
      at = static_cast<std::size_t>(hit - text_);
      scan_ = at + m;
      return true;
    }
    // KMP phase: needle[0..matched_) matches the text ending at scan_.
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

}  // namespace

bool SearchRestLinearly(const char* text, std::size_t size, const ByteText& needle, std::size_t from,
                        SearchState& state, LeadByteRun& leadRun, void (*occurrence)(void* context, std::size_t p),
                        void* context) {
  if (from >= size) return false;
  // No NUL stands in front of `from` in the searched part; the first one
  // behind it ends the search.
  const void* nul = std::memchr(text + from, 0, size - from);
  const std::size_t limit = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : size;
  MatchFinder finder(text, limit, needle);
  std::size_t p = 0;
  while (finder.Next(from, p)) {
    // At the end of the last occurrence the run is the one the state already
    // knows (none behind an occurrence; a text cut from a longer one may
    // start inside a run), and OddRunBefore answers from it without a walk.
    if (state.OddRunBefore(p, leadRun)) {
      finder.Rejected();
      // With no overlap possible the next match starts behind this one.
      from = finder.ScanPosition();
      continue;
    }
    occurrence(context, p);
    state.Accepted(p + needle.size());
    finder.Accepted();
    from = state.RestStart();
  }
  return nul != nullptr;
}

bool SearchByCharacters(const AnsiLeadByteSet& leadBytes, const char* text, std::size_t size, const ByteText& needle,
                        void (*occurrence)(void* context, std::size_t p), void* context) {
  const void* nul = std::memchr(text, 0, size);
  const std::size_t limit = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : size;
  const auto* u = reinterpret_cast<const unsigned char*>(text);
  // A match that begins on a character ends on one when the needle is whole
  // characters, read as the text reads it; a needle that ends inside one
  // (a lead byte last, a four-byte form cut short) ends inside one in any
  // text, and has no occurrence.
  const auto* n = reinterpret_cast<const unsigned char*>(needle.data());
  std::size_t whole = 0;
  while (whole < needle.size()) whole += leadBytes.CharacterLengthGoingOn(n + whole, needle.size() - whole);
  if (whole != needle.size()) return nul != nullptr;
  MatchFinder finder(text, limit, needle);
  // A character begins here; it only moves forward, over whole characters.
  // Behind an occurrence it starts anew at its end: the needle is whole
  // characters, so one begins there.
  std::size_t character = 0;
  std::size_t from = 0;
  std::size_t p = 0;
  while (finder.Next(from, p)) {
    // The match lies in front of `limit`, so the byte behind each character
    // start passed here is in the text.
    while (character < p) character += leadBytes.CharacterLength(u + character, size - character);
    if (character != p) {
      finder.Rejected();
      from = finder.ScanPosition();
      continue;
    }
    occurrence(context, p);
    character = p + needle.size();
    finder.Accepted();
    from = character;
  }
  return nul != nullptr;
}

}  // namespace quennow
