#pragma once
// Several search texts, each with its replacement, applied in one pass:
// at each place the longest search text that matches there is replaced, and
// replaced text is never searched again.

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "AnsiCodePage.h"
#include "ByteText.h"
#include "PairAutomaton.h"

namespace quennow {

struct ReplacementPair {
  ByteText search;       // code-page bytes, not empty
  ByteText replacement;  // code-page bytes
};

// The pairs as a text in one encoding searches them: both texts in that
// encoding, and the automaton over the search texts (none when there is a
// single pair, which the one-text search finds faster).
struct PairsInEncoding {
  std::vector<ByteText> searches;
  std::vector<ByteText> replacements;
  std::unique_ptr<PairAutomaton> automaton;
};

// Shared by every file of a run, on every thread: the forms for each
// encoding are made once, the first time a file needs them.
class ReplacementTable {
 public:
  // The search texts must be non-empty and all different (the front ends
  // refuse the rest, naming where they came from).
  ReplacementTable(const AnsiCodePage& page, std::vector<ReplacementPair> pairs);
  ReplacementTable(const ReplacementTable&) = delete;
  ReplacementTable& operator=(const ReplacementTable&) = delete;

  const std::vector<ReplacementPair>& Pairs() const { return pairs_; }
  std::size_t Size() const { return pairs_.size(); }

  // The pairs for text in `encoding`. Throws ConversionRefused as
  // StreamedReplacement does when a text cannot be put into it.
  const PairsInEncoding& In(TextEncoding encoding) const;

 private:
  const AnsiCodePage& page_;
  std::vector<ReplacementPair> pairs_;
  mutable std::mutex mutex_;
  mutable std::array<std::unique_ptr<PairsInEncoding>, 3> forms_;
};

}  // namespace quennow
