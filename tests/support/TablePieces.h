#pragma once
// A table's replacement of a whole text fed at once on one thread, and the
// same through ReplaceTableInPieces on several, so that a test or a fuzzer
// can compare the two.

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ReplacementTable.h"
#include "StreamedReplacement.h"
#include "TableInPieces.h"
#include "Utf8RunCheck.h"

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
// from a file's bytes where the text follows three others; with `look`, the
// look for UTF-8 too, the text in front of its first piece read 7 bytes at
// a time.
inline TableReplaced PiecesByTable(const AnsiCodePage& page, TextEncoding encoding, const ReplacementTable& table,
                                   const std::string& text, unsigned jobs, std::size_t piece,
                                   std::vector<std::uint64_t>* progress = nullptr,
                                   std::optional<Utf8RunCheck>* look = nullptr) {
  const std::string file = "xyz" + text;
  constexpr off_t kFrom = 3;
  StreamedReplacement replacement(page, encoding, table);
  TableReplaced out;
  ReplaceTableInPieces(
      replacement, [&](char* to, std::size_t want, off_t at) { std::memcpy(to, file.data() + at, want); }, kFrom,
      static_cast<off_t>(file.size()), jobs, piece,
      [&](const char* data, std::size_t size, bool) { out.text.append(data, size); }, look,
      [&](Utf8RunCheck& check, std::size_t size, const std::function<bool()>& goOn) {
        for (std::size_t at = 0; at < size && goOn(); at += 7) {
          check.Feed(file.data() + kFrom + at, std::min<std::size_t>(7, size - at));
        }
      },
      [&](std::uint64_t done) {
        if (progress) progress->push_back(done);
      });
  out.byPair = replacement.OccurrencesByPair();
  return out;
}

}  // namespace quennow::testing
