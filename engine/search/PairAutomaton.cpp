#include "PairAutomaton.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

#include "EndFilter.h"
#include "Failure.h"

namespace quennow {
namespace {

constexpr std::uint32_t kNoText = std::numeric_limits<std::uint32_t>::max();
// The first filter's window and stride for texts of `shortest` bytes and
// more: four bytes where the stride is then more than one, else three where
// that makes it two (in Chinese text, GBK words of two characters: a window
// of three bytes every two places). The windows looked at are the filter's
// cost, but a window must hold more than a character: in UTF-8 three bytes
// are one, and a window of them every four places let more than half of
// them through. Two bytes are a GBK character, the same.
struct WindowShape {
  std::size_t width;
  std::size_t stride;
};

WindowShape WindowShapeFor(std::size_t shortest) {
  const std::size_t width = shortest >= 5 ? 4 : std::min<std::size_t>(shortest, 3);
  return {width, std::min(shortest - width + 1, kMostWindowStride)};
}

// Words for a set of `entries` values: about four words each, so that few
// places pass by chance, up to 2^most words.
unsigned WordBitsFor(std::size_t entries, unsigned most) {
  unsigned bits = 4;
  while (bits < most && (std::size_t{1} << bits) < entries * 4) ++bits;
  return bits;
}

// Both sets together stay in the first-level cache (16 KiB and 8 KiB).
constexpr unsigned kMostWindowWordBits = 12;
constexpr unsigned kMostEndWordBits = 11;

// A set of 2^wordBits words with the bits of `value(text, j)` for each text
// and j < count.
template <typename Value>
std::vector<std::uint32_t> FilterWords(const std::vector<ByteText>& texts, std::size_t count, std::uint32_t multiplier,
                                       unsigned wordBits, Value value) {
  std::vector<std::uint32_t> words(std::size_t{1} << wordBits, 0);
  for (const ByteText& text : texts) {
    for (std::size_t j = 0; j < count; ++j) {
      const FilterBits bits = FilterBitsOf(value(text, j), multiplier, wordBits);
      words[bits.word] |= std::uint32_t{1} << bits.first | std::uint32_t{1} << bits.second;
    }
  }
  return words;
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
  // Trie: row-major children, kNone where there is none. Its table becomes
  // the automaton's (next_), completed and renumbered where it is: a table of
  // a thousand words is over a megabyte, and every copy of it, and every
  // page of it touched for the first time, weighed on a run's start.
  std::size_t bytes = 0;
  for (const ByteText& text : texts) bytes += text.size();
  std::vector<std::uint32_t>& child = next_;
  // Room for a node at every byte, where that is not much: texts that share
  // their ends need fewer, and room is memory taken on Windows.
  constexpr std::size_t kMostRoomAhead = std::size_t{16} << 20;
  if ((bytes + 1) * kinds <= kMostRoomAhead) child.reserve((bytes + 1) * kinds);
  child.assign(kinds, kNone);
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
  shortest_ = texts.front().size();
  for (const ByteText& text : texts) shortest_ = std::min(shortest_, text.size());
  filterLength_ = std::min<std::size_t>(4, shortest_);
  const auto bytesOf = [](const ByteText& text) { return reinterpret_cast<const unsigned char*>(text.data()); };
  filterWordBits_ = WordBitsFor(texts.size(), kMostEndWordBits);
  filter_ = FilterWords(texts, 1, kEndHash, filterWordBits_, [&](const ByteText& text, std::size_t) {
    return BytesBefore(bytesOf(text) + text.size(), filterLength_);
  });
  const WindowShape shape = WindowShapeFor(shortest_);
  windowWidth_ = shape.width;
  windowStride_ = shape.stride;
  windowWordBits_ = WordBitsFor(texts.size() * windowStride_, kMostWindowWordBits);
  windows_ = FilterWords(texts, windowStride_, kWindowHash, windowWordBits_, [&](const ByteText& text, std::size_t j) {
    return BytesBefore(bytesOf(text) + text.size() - j, windowWidth_);
  });
  const std::size_t nodes = ends.size();
  // Breadth-first: failures, full transitions, and the longest text at each
  // node. A node's row is completed when it is taken, from its failure's,
  // which is shallower and so complete already; until then a child there
  // still reads as one (not kNone).
  std::vector<std::uint32_t> failure(nodes, 0);
  std::vector<std::uint32_t> longest(nodes, kNone);
  std::vector<std::uint32_t> queue;
  queue.reserve(nodes);
  for (std::uint32_t k = 0; k < kinds; ++k) {
    std::uint32_t& c = child[k];
    if (c == kNone) {
      c = 0;
    } else {
      queue.push_back(c);
    }
  }
  for (std::size_t at = 0; at < queue.size(); ++at) {
    const std::uint32_t node = queue[at];
    longest[node] = ends[node] != kNone ? ends[node] : longest[failure[node]];
    for (std::uint32_t k = 0; k < kinds; ++k) {
      std::uint32_t& c = child[node * kinds + k];
      const std::uint32_t viaFailure = child[failure[node] * kinds + k];
      if (c == kNone) {
        c = viaFailure;
      } else {
        failure[c] = viaFailure;
        queue.push_back(c);
      }
    }
  }
  // Renumbered so that the nodes where a text ends come first: each entry
  // becomes its target's row offset, then each row moves to its new place,
  // along the cycles of the renumbering.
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
  for (std::uint32_t& target : next_) target = number[target] * kinds;
  std::vector<std::uint32_t> row(kinds);
  std::vector<bool> placed(nodes, false);
  for (std::size_t start = 0; start < nodes; ++start) {
    if (placed[start]) continue;
    // The row at `start` goes to number[start], whose row goes on in turn.
    std::copy_n(next_.begin() + static_cast<std::ptrdiff_t>(start * kinds), kinds, row.begin());
    for (std::size_t n = start; !placed[n]; n = number[n]) {
      placed[n] = true;
      const auto to = next_.begin() + static_cast<std::ptrdiff_t>(std::size_t{number[n]} * kinds);
      std::swap_ranges(row.begin(), row.end(), to);
    }
  }
  longestOf_.resize(matchEnd_ / kinds);
  depth_.resize(nodes);
  exact_.resize(nodes);
  for (std::size_t n = 0; n < nodes; ++n) {
    depth_[number[n]] = depth[n];
    exact_[number[n]] = ends[n];
    if (longest[n] != kNone) longestOf_[number[n]] = longest[n];
  }
}

bool PairAutomaton::NotesByEnds(const unsigned char* text, std::size_t from, std::size_t to, std::size_t end,
                                std::vector<std::pair<std::size_t, std::uint32_t>>& notes) const {
  // The window is never wider than the bytes the second filter hashes.
  switch (filterLength_ * 4 + windowWidth_) {
    case 1 * 4 + 1: return NotesByEndsOf<1, 1>(text, from, to, end, notes);
    case 2 * 4 + 1: return NotesByEndsOf<1, 2>(text, from, to, end, notes);
    case 2 * 4 + 2: return NotesByEndsOf<2, 2>(text, from, to, end, notes);
    case 3 * 4 + 1: return NotesByEndsOf<1, 3>(text, from, to, end, notes);
    case 3 * 4 + 2: return NotesByEndsOf<2, 3>(text, from, to, end, notes);
    case 3 * 4 + 3: return NotesByEndsOf<3, 3>(text, from, to, end, notes);
    case 4 * 4 + 1: return NotesByEndsOf<1, 4>(text, from, to, end, notes);
    case 4 * 4 + 2: return NotesByEndsOf<2, 4>(text, from, to, end, notes);
    case 4 * 4 + 3: return NotesByEndsOf<3, 4>(text, from, to, end, notes);
    default: return NotesByEndsOf<4, 4>(text, from, to, end, notes);
  }
}

template <std::size_t kWidth, std::size_t kLength>
bool PairAutomaton::NotesByEndsOf(const unsigned char* text, std::size_t from, std::size_t to, std::size_t end,
                                  std::vector<std::pair<std::size_t, std::uint32_t>>& notes) const {
  const std::size_t start = notes.size();
  // A text starting at p in [from, to) ends in [from + shortest_, to + longest - 1].
  const std::size_t last = std::min(end, to + longest_ - 1);
  const std::size_t stride = windowStride_;
  std::size_t work = 0;
  const BlockFilter windows{windows_.data(), windowWordBits_, kWindowHash, kWidth, stride};
  const BlockFilter second{filter_.data(), filterWordBits_, kEndHash, kLength, 1};
  const auto passes = [&](std::size_t q) { return windows.Passes<kWidth>(text + q + kWidth); };
  // The ends a passing window at q lets through: q + kWidth to q + kWidth +
  // stride - 1. Returns false once the walks outweigh the text passed.
  // No text ends before from + shortest_, and the second filter reads the
  // kLength <= shortest_ bytes in front of an end: the first window may lie
  // in front of that end, and then `text` has no bytes to read before it.
  const auto walk = [&](std::size_t q) {
    for (std::size_t e = std::max(q + kWidth, from + shortest_); e < q + kWidth + stride && e <= last; ++e) {
      ++work;
      if (!second.Passes<kLength>(text + e)) continue;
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
    }
    return work <= 2 * (q - from) + kFreeWalkWork;
  };
  if (from + shortest_ > last) return true;
  // The first window's ends reach to the first end a text can have; it
  // starts at `from` or behind, as stride <= shortest_ - kWidth + 1.
  std::size_t q = from + shortest_ - kWidth - (stride - 1);
  const std::size_t lastWindow = last - kWidth;
  // Eight windows a step where the processor can, the passing ones taken a
  // batch at a time.
  std::array<PassingStep, 64> steps;
  for (std::size_t found = steps.size(); found == steps.size();) {
    q = PassingWindowsAvx2(text, q, lastWindow, windows, steps.data(), steps.size(), found);
    for (std::size_t i = 0; i < found; ++i) {
      for (unsigned lanes = steps[i].lanes; lanes != 0; lanes &= lanes - 1) {
        if (!walk(steps[i].q + stride * static_cast<std::size_t>(std::countr_zero(lanes)))) return false;
      }
    }
  }
  // The rest a window at a time; most windows fail the filter: four are
  // tested for each branch taken, and the loads of the four are independent
  // of each other.
  for (; q <= lastWindow; q += stride) {
    while (q + 3 * stride <= lastWindow &&
           !(passes(q) | passes(q + stride) | passes(q + 2 * stride) | passes(q + 3 * stride))) {
      q += 4 * stride;
    }
    if (q > lastWindow) break;
    if (passes(q) && !walk(q)) return false;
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
