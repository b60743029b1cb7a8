#pragma once
// A table's replacement of a whole text fed at once on one thread, and the
// same through ReplaceTableInPieces on several, so that a test or a fuzzer
// can compare the two.

#include <cstring>
#include <string>
#include <vector>

#include "ReplacementTable.h"
#include "StreamedReplacement.h"
#include "TableInPieces.h"

namespace quennow::testing {

struct TableReplaced {
  std::string text;
  std::vector<std::size_t> byPair;
  bool operator==(const TableReplaced&) const = default;
};

inline TableReplaced WholeByTable(const AnsiCodePage& page, TextEncoding encoding, const ReplacementTable& table,
                                  const std::string& text) {
  StreamedReplacement replacement(page, encoding, table);
  TableReplaced out;
  replacement.Feed(text.data(), text.size(), true,
                   [&](const char* data, std::size_t size, bool) { out.text.append(data, size); });
  out.byPair = replacement.OccurrencesByPair();
  return out;
}

// In pieces of `piece` bytes on `jobs` threads besides the caller's, read
// from a file's bytes where the text follows three others.
inline TableReplaced PiecesByTable(const AnsiCodePage& page, TextEncoding encoding, const ReplacementTable& table,
                                   const std::string& text, unsigned jobs, std::size_t piece,
                                   std::vector<std::uint64_t>* progress = nullptr) {
  const std::string file = "xyz" + text;
  StreamedReplacement replacement(page, encoding, table);
  TableReplaced out;
  ReplaceTableInPieces(
      replacement, [&](char* to, std::size_t want, off_t at) { std::memcpy(to, file.data() + at, want); }, 3,
      static_cast<off_t>(file.size()), jobs, piece,
      [&](const char* data, std::size_t size, bool) { out.text.append(data, size); }, nullptr, {},
      [&](std::uint64_t done) {
        if (progress) progress->push_back(done);
      });
  out.byPair = replacement.OccurrencesByPair();
  return out;
}

}  // namespace quennow::testing
