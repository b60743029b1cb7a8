// A table of pairs replaced in pieces of any size on several threads must
// give what the whole text fed at once gives, bytes and counts: under a
// double-byte page (936), GB18030 and a single-byte page (1252), as
// code-page and UTF-8 text.

#include <cstdint>
#include <vector>

#include "CodePages.h"
#include "ConversionRefusal.h"
#include "FuzzInput.h"
#include "TablePieces.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quennow;
  fuzz::FuzzInput input(data, size);
  const std::uint8_t shape = input.Byte();
  const std::size_t piece = 1 + input.Byte() % 64;
  const unsigned jobs = 1 + (shape >> 7);
  std::vector<ReplacementPair> pairs;
  for (std::size_t k = 0; k < 2 + (shape & 1); ++k) {
    const std::uint8_t lengths = input.Byte();
    ReplacementPair pair{input.Bytes(1 + (lengths & 3)), input.Bytes((lengths >> 2) & 3)};
    // The front ends refuse an empty search text, and one given twice.
    if (pair.search.empty()) return 0;
    for (const ReplacementPair& other : pairs) {
      if (other.search == pair.search) return 0;
    }
    pairs.push_back(pair);
  }
  const std::string text = input.Rest();
  for (const AnsiCodePage* page : {&testing::Gbk(), &testing::Gb18030(), &testing::Latin()}) {
    const ReplacementTable table(*page, pairs);
    for (const TextEncoding encoding : {TextEncoding::CodePage, TextEncoding::Utf8}) {
      try {
        (void)table.In(encoding);
      } catch (const ConversionRefused&) {
        continue;  // a text the encoding cannot hold: refused before any file
      }
      if (testing::PiecesByTable(*page, encoding, table, text, jobs, piece) !=
          testing::WholeByTable(*page, encoding, table, text)) {
        fuzz::Mismatch();
      }
    }
  }
  return 0;
}
