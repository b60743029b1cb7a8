#include "StreamedReplacement.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "AnsiConversion.h"
#include "LeadByteRun.h"
#include "OccurrenceSearch.h"
#include "Utf16Text.h"

namespace quennow {
namespace {

const AnsiLeadByteSet kNoLeadBytes;

// Where the searched part of a UTF-16 text ends: the first 0000 unit, or n.
std::size_t FirstZeroUnit(const char* s, std::size_t n) {
  for (std::size_t i = 0; i + 1 < n; i += 2) {
    if (s[i] == 0 && s[i + 1] == 0) return i;
  }
  return n;
}

bool HasZeroUnit(const char* s, std::size_t n) { return FirstZeroUnit(s, n) != n; }

// The table's search texts are looked for a block of the window at a time,
// so that the matches noted before they are taken in order stay few. A
// block as long as the longest search text at least: each is read once
// more at most, with the bytes a text starting in it may reach into.
constexpr std::size_t kPairBlock = std::size_t{1} << 16;

// Appends the automaton's notes of the starts in [begin, to), for texts
// lying wholly in u[p, end): from its filters, or, where they let too much
// through, from reading the block backwards.
void NoteBlock(const PairAutomaton& automaton, const unsigned char* u, std::size_t begin, std::size_t to,
               std::size_t end, std::vector<std::pair<std::size_t, std::uint32_t>>& notes) {
  const std::size_t had = notes.size();
  if (automaton.NotesByEnds(u, begin, to, end, notes)) return;
  notes.resize(had);
  automaton.LongestAtEachStart(u, begin, to, std::min(to + automaton.LongestText() - 1, end),
                               [&](std::size_t p, std::uint32_t pair) { notes.emplace_back(p, pair); });
  std::reverse(notes.begin() + static_cast<std::ptrdiff_t>(had), notes.end());
}

}  // namespace

StreamedReplacement::StreamedReplacement(const AnsiCodePage& page, TextEncoding encoding, const ByteText& search,
                                         const ByteText& replacement, ByteText* window)
    : leadBytes_(encoding == TextEncoding::CodePage ? page.LeadBytes() : kNoLeadBytes),
      utf16_(encoding == TextEncoding::Utf16Le),
      window_(window ? *window : ownWindow_) {
  switch (encoding) {
    case TextEncoding::CodePage:
      search_ = search;
      replacement_ = replacement;
      break;
    case TextEncoding::Utf8:
      // UTF-8 text needs no rule of its own: the search text is well-formed
      // UTF-8, so every byte-exact match of it starts and ends on a character.
      search_ = AnsiTextToUtf8(page, search);
      replacement_ = AnsiTextToUtf8(page, replacement);
      break;
    case TextEncoding::Utf16Le:
      search_ = AnsiTextToUtf16Le(page, search);
      replacement_ = AnsiTextToUtf16Le(page, replacement);
      break;
  }
  EndIfNothingCanMatch();
}

StreamedReplacement::StreamedReplacement(const AnsiLeadByteSet& leadBytes, const ByteText& search,
                                         const ByteText& replacement)
    : leadBytes_(leadBytes), utf16_(false), search_(search), replacement_(replacement), window_(ownWindow_) {
  EndIfNothingCanMatch();
}

StreamedReplacement::StreamedReplacement(const AnsiCodePage& page, TextEncoding encoding, const ReplacementTable& table,
                                         ByteText* window)
    : leadBytes_(encoding == TextEncoding::CodePage ? page.LeadBytes() : kNoLeadBytes),
      utf16_(encoding == TextEncoding::Utf16Le),
      byPair_(table.Size(), 0),
      window_(window ? *window : ownWindow_) {
  const PairsInEncoding& pairs = table.In(encoding);
  if (pairs.automaton) {
    pairs_ = &pairs;
  } else if (!pairs.searches.empty()) {
    // One pair: the one-text search, much faster than any automaton.
    search_ = pairs.searches[0];
    replacement_ = pairs.replacements[0];
  }
  EndIfNothingCanMatch();
}

void StreamedReplacement::EndIfNothingCanMatch() {
  if (pairs_ != nullptr) return;
  // A search text that can match nowhere: everything is handed on as it is.
  if (utf16_ ? search_.size() < 2 || HasZeroUnit(search_.data(), search_.size() & ~std::size_t{1})
             : search_.empty() || std::memchr(search_.data(), 0, search_.size()) != nullptr) {
    ended_ = true;
  }
}

char* StreamedReplacement::Space(std::size_t n) {
  // The buffer only grows: its bytes are set once, not for every piece.
  if (window_.size() < held_ + n) window_.resize(held_ + n);
  return window_.data() + held_;
}

void StreamedReplacement::Feed(const char* s, std::size_t n, bool last, const Emit& emit) {
  if (ended_) {
    if (held_ > 0) {
      emit(window_.data(), held_, false);
      held_ = 0;
    }
    if (n > 0) emit(s, n, false);
    return;
  }
  // A piece read into Space() is in place already.
  char* to = Space(n);
  if (n > 0 && s != to) std::memcpy(to, s, n);
  held_ += n;
  const std::size_t keep = SearchWindow(window_.data(), held_, last, emit, nullptr);
  std::memmove(window_.data(), window_.data() + keep, held_ - keep);
  held_ -= keep;
}

std::size_t StreamedReplacement::Undecided() const {
  const std::size_t longest = pairs_ != nullptr ? pairs_->automaton->LongestText() : search_.size();
  return utf16_ ? longest - 2 : longest - 1;
}

std::size_t StreamedReplacement::MostHeldBack() const {
  // Code-page text with four-byte forms keeps the last character that
  // begins in front of the undecided bytes as well.
  return Undecided() + 3;
}

void StreamedReplacement::NotePiece(const char* s, std::size_t n, bool last, PieceNotes& notes) const {
  notes.starts.clear();
  const auto* u = reinterpret_cast<const unsigned char*>(s);
  const void* nul = std::memchr(s, 0, n);
  notes.nul = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - s) : kNoNul;
  const std::size_t end = nul != nullptr ? notes.nul : n;
  // As SearchPairs decides: the window it searches ends where the piece does.
  const std::size_t tail = Undecided();
  const std::size_t decided = last || nul != nullptr ? end : n > tail ? n - tail : 0;
  for (std::size_t from = 0; from < decided; from += kPairBlock) {
    NoteBlock(*pairs_->automaton, u, from, std::min(from + kPairBlock, decided), end, notes.starts);
  }
}

void StreamedReplacement::FeedNoted(const char* s, std::size_t n, std::size_t before, bool last,
                                    const PieceNotes& notes, const Emit& emit) {
  if (pairs_ == nullptr || utf16_ || held_ > before) {
    throw std::logic_error("FeedNoted: a table over 8-bit text, fed behind what it held back");
  }
  if (ended_) {
    if (n > 0) emit(s, n, false);
    return;
  }
  const Noted noted{notes, before - held_};
  const std::size_t size = held_ + n;
  const std::size_t keep = SearchWindow(s - held_, size, last, emit, &noted);
  held_ = size - keep;
}

// The leftmost occurrence first, the longest search text there, then on
// behind it: for each block, the automaton notes the longest text starting
// at each position (from the places its filter lets through, or, where
// that gives way, reading the whole block backwards), and the notes are
// taken from the front, each where no occurrence taken covers it and a
// character begins. Returns whether a NUL byte (0000 unit) ends the searched
// part.
template <typename Occurrence>
bool StreamedReplacement::SearchPairs(const char* w, std::size_t n, bool last, const Noted* noted,
                                      Occurrence occurrence) {
  const auto* u = reinterpret_cast<const unsigned char*>(w);
  std::size_t end = n;
  if (noted != nullptr) {
    // Found with the notes. Bytes of the window in front of the piece's own
    // were searched before: a NUL there would have ended the search.
    if (noted->notes.nul != kNoNul) end = std::max(noted->notes.nul, noted->windowAt) - noted->windowAt;
  } else if (utf16_) {
    end = FirstZeroUnit(w, n);
  } else if (const void* nul = std::memchr(w, 0, n)) {
    end = static_cast<std::size_t>(static_cast<const char*>(nul) - w);
  }
  const bool endsHere = end != n;
  const PairAutomaton& automaton = *pairs_->automaton;
  const std::size_t longest = automaton.LongestText();
  // Starts in front of `decided` have every text that may start there
  // wholly in the window; the others wait for the next piece.
  const std::size_t tail = Undecided();
  const std::size_t decided = last || endsHere ? end : n > tail ? n - tail : 0;
  // Where characters begin, asked in increasing order from the window's
  // start or the end of the last occurrence (where one begins).
  LeadByteRun leadRun(leadBytes_, u, n);
  SearchState state(0, oddRunAtStart_);
  std::size_t character = 0;  // GB18030: the walk over the characters
  const auto startsCharacter = [&](std::size_t p) {
    if (utf16_) return p % 2 == 0;
    if (leadBytes_.Empty()) return true;
    if (leadBytes_.FourByteForms()) {
      while (character < p) character += leadBytes_.CharacterLengthGoingOn(u + character, n - character);
      return character == p;
    }
    return !state.OddRunBefore(p, leadRun);
  };
  std::size_t cursor = 0;  // no occurrence starts in front of this
  const auto take = [&](std::size_t p, std::uint32_t pair) {
    if (p < cursor || !startsCharacter(p)) return;
    occurrence(p, pair);
    cursor = p + pairs_->searches[pair].size();
    state.Accepted(cursor);
    character = cursor;
  };
  if (noted != nullptr) {
    // Notes in front of the window are of starts an occurrence covered, or
    // that an earlier window decided.
    for (const auto& [at, pair] : noted->notes.starts) {
      if (at < noted->windowAt) continue;
      const std::size_t p = at - noted->windowAt;
      if (p >= decided) break;
      take(p, pair);
    }
    return endsHere;
  }
  const std::size_t block = std::max(kPairBlock, longest);
  for (std::size_t from = 0; from < decided; from += block) {
    const std::size_t to = std::min(from + block, decided);
    if (cursor >= to) continue;
    found_.clear();
    NoteBlock(automaton, u, std::max(from, cursor), to, end, found_);
    for (const auto& [p, pair] : found_) take(p, pair);
  }
  return endsHere;
}

// Searches the window w[0, n) and hands on what is decided; returns how
// many of its bytes were handed on (the rest is held back for the next).
std::size_t StreamedReplacement::SearchWindow(const char* w, std::size_t n, bool last, const Emit& emit,
                                              const Noted* noted) {
  std::size_t copied = 0;  // bytes in front of this are handed on
  bool any = false;
  auto replaceAt = [&](std::size_t p, std::size_t length, const ByteText& replacement) {
    if (p > copied) emit(w + copied, p - copied, false);
    emit(replacement.data(), replacement.size(), true);
    copied = p + length;
    any = true;
    ++occurrences_;
  };
  auto occurrence = [&](std::size_t p) {
    replaceAt(p, search_.size(), replacement_);
    if (!byPair_.empty()) ++byPair_[0];
  };
  bool endsHere = false;
  if (pairs_ != nullptr) {
    endsHere = SearchPairs(w, n, last, noted, [&](std::size_t p, std::uint32_t pair) {
      replaceAt(p, pairs_->searches[pair].size(), pairs_->replacements[pair]);
      ++byPair_[pair];
    });
  } else if (utf16_) {
    // Window and matches start on units: the pieces before the last have an
    // even length, and so does what is kept of them.
    ForEachUtf16Occurrence(w, n, search_, occurrence);
    endsHere = HasZeroUnit(w, n);
  } else {
    endsHere = ForEachOccurrence(leadBytes_, w, n, search_, occurrence, kFreeComparisonWork, oddRunAtStart_);
  }
  if (last || endsHere) {
    // A match holds no NUL: none can start in front of a NUL and end behind it.
    if (n > copied) emit(w + copied, n - copied, false);
    ended_ = endsHere;
    return n;
  }
  // Every match that starts in front of `keep` lies wholly in the window and
  // was looked at; one starting at `keep` or behind may end in the next piece.
  const std::size_t tail = Undecided();
  std::size_t keep = n > tail ? n - tail : 0;
  if (keep < copied) keep = copied;
  if (!utf16_ && leadBytes_.FourByteForms()) {
    // The next window starts on a character (SearchByCharacters needs it):
    // the last one that begins at or in front of `keep`, counted from the
    // end of the last occurrence or the window's start, where one begins.
    // Searching its few bytes again finds nothing twice: no occurrence was
    // accepted behind `copied`, and the others are no character starts.
    const auto* u = reinterpret_cast<const unsigned char*>(w);
    std::size_t character = copied;
    while (character < keep) {
      const std::size_t length = leadBytes_.CharacterLengthGoingOn(u + character, n - character);
      if (character + length > keep) break;
      character += length;
    }
    keep = character;
  } else if (!utf16_ && !leadBytes_.Empty()) {
    // The run of lead bytes in front of `keep`, counted back to the end of
    // the last occurrence, or into the text in front of the window.
    LeadByteRun leadRun(leadBytes_, reinterpret_cast<const unsigned char*>(w), n);
    SearchState state(copied, any ? false : oddRunAtStart_);
    oddRunAtStart_ = state.OddRunBefore(keep, leadRun);
  }
  if (keep > copied) emit(w + copied, keep - copied, false);
  return keep;
}

}  // namespace quennow
