#include "PairAutomaton.h"

#include <algorithm>
#include <limits>

#include "EndFilter.h"
#include "Failure.h"

namespace quennow {
namespace {

constexpr std::uint32_t kNoText = std::numeric_limits<std::uint32_t>::max();
// The filter has about a thousand bits for each text's last bytes, so that
// about one place in a thousand gets through by chance, up to 2^20 bits
// (128 KiB, which still sits in the second-level cache; with 2^16 bits a
// table of 1,000 texts spent most of its time walking false leads).
constexpr unsigned kFewestFilterBits = 12;

unsigned FilterBitsFor(std::size_t texts) {
  unsigned bits = kFewestFilterBits;
  while (bits < kMostEndFilterBits && (std::size_t{1} << bits) < texts * 1024) ++bits;
  return bits;
}

std::uint32_t FilterBitOf(const unsigned char* end, std::size_t length, std::uint32_t mask) {
  switch (length) {
    case 1: return EndFilterBit<1>(end, mask);
    case 2: return EndFilterBit<2>(end, mask);
    case 3: return EndFilterBit<3>(end, mask);
    default: return EndFilterBit<4>(end, mask);
  }
}

// Work allowed to the walks before the text passed has to pay for it.
constexpr std::size_t kFreeWalkWork = std::size_t{1} << 16;

}  // namespace

// Built as a trie of the texts read backwards, then completed into a full
// transition table in breadth-first order: a missing transition goes where
// the state's failure (the longest proper suffix of what it read that is
// also a trie node) goes. Reading the text backwards, the state at p has
// read text[p, ...) backwards; a text ending in that state, or at a state on
// its failure chain, starts at p, and the longest is the first one on the
// chain.
PairAutomaton::PairAutomaton(const std::vector<ByteText>& texts) {
  kind_.assign(256, 0);
  for (const ByteText& text : texts) {
    for (const char c : text) kind_[static_cast<unsigned char>(c)] = 1;
  }
  std::uint32_t kinds = 1;
  for (auto& k : kind_) {
    if (k != 0) k = static_cast<std::uint8_t>(kinds++);
  }
  kinds_ = kinds;
  constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  // Trie: row-major children, kNone where there is none.
  std::vector<std::uint32_t> child(kinds, kNone);
  std::vector<std::uint32_t> ends(1, kNone);  // the text that ends at a node
  std::vector<std::uint32_t> depth(1, 0);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const ByteText& text = texts[i];
    if (text.empty()) throw Failure("An empty search text");
    longest_ = std::max(longest_, text.size());
    std::uint32_t node = 0;
    for (std::size_t j = text.size(); j-- > 0;) {
      const std::uint32_t k = kind_[static_cast<unsigned char>(text[j])];
      if (child[node * kinds + k] == kNone) {
        const auto fresh = static_cast<std::uint32_t>(ends.size());
        if (fresh >= std::numeric_limits<std::uint32_t>::max() / kinds) throw Failure("Too many search texts");
        child[node * kinds + k] = fresh;
        child.resize(child.size() + kinds, kNone);
        ends.push_back(kNone);
        depth.push_back(depth[node] + 1);
      }
      node = child[node * kinds + k];
    }
    ends[node] = static_cast<std::uint32_t>(i);
    length_.push_back(static_cast<std::uint32_t>(text.size()));
  }
  filterLength_ = 4;
  for (const ByteText& text : texts) filterLength_ = std::min(filterLength_, text.size());
  const unsigned bits = FilterBitsFor(texts.size());
  filterMask_ = (std::uint32_t{1} << bits) - 1;
  filter_.assign((std::size_t{1} << bits) / 64, 0);
  for (const ByteText& text : texts) {
    const std::uint32_t bit =
        FilterBitOf(reinterpret_cast<const unsigned char*>(text.data()) + text.size(), filterLength_, filterMask_);
    filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
  const std::size_t nodes = ends.size();
  // Breadth-first: failures, full transitions, and the longest text at each node.
  std::vector<std::uint32_t> failure(nodes, 0);
  std::vector<std::uint32_t> longest(nodes, kNone);
  std::vector<std::uint32_t> go(nodes * kinds, 0);
  std::vector<std::uint32_t> queue;
  queue.reserve(nodes);
  for (std::uint32_t k = 0; k < kinds; ++k) {
    const std::uint32_t c = child[k];
    if (c == kNone) continue;
    go[k] = c;
    queue.push_back(c);
  }
  for (std::size_t at = 0; at < queue.size(); ++at) {
    const std::uint32_t node = queue[at];
    longest[node] = ends[node] != kNone ? ends[node] : longest[failure[node]];
    for (std::uint32_t k = 0; k < kinds; ++k) {
      const std::uint32_t c = child[node * kinds + k];
      const std::uint32_t viaFailure = go[failure[node] * kinds + k];
      if (c == kNone) {
        go[node * kinds + k] = viaFailure;
      } else {
        failure[c] = viaFailure;
        go[node * kinds + k] = c;
        queue.push_back(c);
      }
    }
  }
  // Renumbered so that the nodes where a text ends come first.
  std::vector<std::uint32_t> number(nodes);
  std::uint32_t next = 0;
  for (std::size_t n = 0; n < nodes; ++n) {
    if (longest[n] != kNone) number[n] = next++;
  }
  matchEnd_ = next * kinds;
  for (std::size_t n = 0; n < nodes; ++n) {
    if (longest[n] == kNone) number[n] = next++;
  }
  root_ = number[0] * kinds;
  next_.resize(nodes * kinds);
  longestOf_.resize(matchEnd_ / kinds);
  depth_.resize(nodes);
  exact_.resize(nodes);
  for (std::size_t n = 0; n < nodes; ++n) {
    depth_[number[n]] = depth[n];
    exact_[number[n]] = ends[n];
    const std::size_t row = std::size_t{number[n]} * kinds;
    for (std::uint32_t k = 0; k < kinds; ++k) next_[row + k] = number[go[n * kinds + k]] * kinds;
    if (longest[n] != kNone) longestOf_[number[n]] = longest[n];
  }
}

bool PairAutomaton::NotesByEnds(const unsigned char* text, std::size_t from, std::size_t to, std::size_t end,
                                std::vector<std::pair<std::size_t, std::uint32_t>>& notes) const {
  switch (filterLength_) {
    case 1: return NotesByEndsOf<1>(text, from, to, end, notes);
    case 2: return NotesByEndsOf<2>(text, from, to, end, notes);
    case 3: return NotesByEndsOf<3>(text, from, to, end, notes);
    default: return NotesByEndsOf<4>(text, from, to, end, notes);
  }
}

template <std::size_t kLength>
bool PairAutomaton::NotesByEndsOf(const unsigned char* text, std::size_t from, std::size_t to, std::size_t end,
                                  std::vector<std::pair<std::size_t, std::uint32_t>>& notes) const {
  const std::size_t start = notes.size();
  // A text starting at p in [from, to) ends in [from + kLength, to + longest - 1].
  const std::size_t last = std::min(end, to + longest_ - 1);
  std::size_t work = 0;
  const EndFilter filter{filter_.data(), filterMask_, kLength};
  for (std::size_t e = from + kLength; e <= last; ++e) {
    if (e >= 4) e = NextPassingEndAvx2(text, e, last, filter);
    // Most ends fail the filter: four are tested for each branch taken, and
    // the loads of the four are independent of each other.
    while (e + 3 <= last && !(filter.Passes<kLength>(text + e) | filter.Passes<kLength>(text + e + 1) |
                              filter.Passes<kLength>(text + e + 2) | filter.Passes<kLength>(text + e + 3))) {
      e += 4;
    }
    if (e > last) break;
    if (!filter.Passes<kLength>(text + e)) continue;
    // Back from e along the trie of the texts written backwards: each node
    // that is a whole text is one that ends at e.
    std::uint32_t state = root_;
    std::uint32_t depth = 0;
    for (std::size_t p = e; p > from;) {
      const std::uint32_t next = next_[state + kind_[text[--p]]];
      const std::uint32_t row = next / kinds_;
      if (depth_[row] != depth + 1) break;  // fell back along a failure: no text goes on
      state = next;
      ++depth;
      ++work;
      if (exact_[row] != kNoText && p < to) notes.emplace_back(p, exact_[row]);
    }
    if (work > 2 * (e - from) + kFreeWalkWork) return false;
  }
  // One note for each place, the longest text there first.
  const auto first = notes.begin() + static_cast<std::ptrdiff_t>(start);
  std::sort(first, notes.end(), [&](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : length_[a.second] > length_[b.second];
  });
  notes.erase(std::unique(first, notes.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
              notes.end());
  return true;
}

}  // namespace quennow
