#include "PairAutomaton.h"

#include <algorithm>
#include <limits>

#include "Failure.h"

namespace quennow {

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
      }
      node = child[node * kinds + k];
    }
    ends[node] = static_cast<std::uint32_t>(i);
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
  for (std::size_t n = 0; n < nodes; ++n) {
    const std::size_t row = std::size_t{number[n]} * kinds;
    for (std::uint32_t k = 0; k < kinds; ++k) next_[row + k] = number[go[n * kinds + k]] * kinds;
    if (longest[n] != kNone) longestOf_[number[n]] = longest[n];
  }
}

}  // namespace quennow
