#pragma once
// Many search texts at once: for every position of a text, the longest of
// them that starts there, in one pass whatever their number (Aho-Corasick
// over the search texts written backwards, read from the end of the text
// towards its start).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "ByteText.h"

namespace quennow {

class PairAutomaton {
 public:
  // `texts` must be non-empty and all different; each may hold any bytes.
  explicit PairAutomaton(const std::vector<ByteText>& texts);

  // The longest of the texts, in bytes.
  std::size_t LongestText() const { return longest_; }

  // Places where a text starts, for p in [from, to) and the texts lying
  // wholly in text[p, end), found from where they end: a filter over a
  // few bytes every few places (EndFilter.h) passes most of the text at a
  // few instructions a byte, a second one over the texts' last bytes tests
  // the ends the first lets through, and only behind the ends both let
  // through is the automaton walked back along the texts. Appends to
  // `notes`, in increasing p, one (p, index) for each p, the longest text
  // starting there. Gives up (returns false, `notes` then holding
  // anything) once the walks outweigh the text passed, as they do where the
  // filter lets most places through: LongestAtEachStart then does the work
  // in a time bound by the text alone.
  bool NotesByEnds(const unsigned char* text, std::size_t from, std::size_t to, std::size_t end,
                   std::vector<std::pair<std::size_t, std::uint32_t>>& notes) const;

  // Calls found(p, index) for each p in [from, to), from the highest down,
  // where one of the texts lies wholly in text[p, end), with the index of
  // the longest that does. Reads text[from, end); to <= end. One table
  // look-up per byte read.
  template <typename Found>
  void LongestAtEachStart(const unsigned char* text, std::size_t from, std::size_t to, std::size_t end,
                          Found found) const {
    std::uint32_t state = root_;
    const std::uint32_t* next = next_.data();
    const std::uint8_t* kind = kind_.data();
    std::size_t p = end;
    // The bytes behind `to` only lead the automaton into the states it is
    // in at `to`: no start there is reported.
    while (p > to) state = next[state + kind[text[--p]]];
    while (p > from) {
      state = next[state + kind[text[--p]]];
      // The states that end a text come first, so one comparison tells them.
      if (state < matchEnd_) found(p, longestOf_[state / kinds_]);
    }
  }

 private:
  std::size_t longest_ = 0;
  // Bytes that appear in no text share one kind (column), so rows are short.
  std::vector<std::uint8_t> kind_;
  std::uint32_t kinds_ = 1;
  // The transitions, a row of `kinds_` per state; a state's number is its
  // row's offset. States below matchEnd_ are those where a text ends.
  std::vector<std::uint32_t> next_;
  std::uint32_t root_ = 0;
  std::uint32_t matchEnd_ = 0;
  // For each state below matchEnd_ (by its row number): the longest text
  // that ends there.
  std::vector<std::uint32_t> longestOf_;
  // For each state by its row number: its depth in the trie, and the text
  // that is exactly what it read (or none).
  std::vector<std::uint32_t> depth_;
  std::vector<std::uint32_t> exact_;
  std::vector<std::uint32_t> length_;  // of each text
  // The filters (EndFilter.h). The second: the last filterLength_ bytes of
  // each text, in 2^filterWordBits_ words.
  std::size_t filterLength_ = 0;
  unsigned filterWordBits_ = 0;
  std::vector<std::uint32_t> filter_;
  // The first: a window of windowWidth_ bytes every windowStride_ places,
  // in 2^windowWordBits_ words.
  std::size_t shortest_ = 0;
  std::size_t windowWidth_ = 0;
  std::size_t windowStride_ = 1;
  unsigned windowWordBits_ = 0;
  std::vector<std::uint32_t> windows_;

  template <std::size_t kWidth, std::size_t kLength>
  bool NotesByEndsOf(const unsigned char* text, std::size_t from, std::size_t to, std::size_t end,
                     std::vector<std::pair<std::size_t, std::uint32_t>>& notes) const;
};

}  // namespace quennow
