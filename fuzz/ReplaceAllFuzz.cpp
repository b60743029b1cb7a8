// ReplaceAll must give the same bytes as the literal reference for every
// input, under a double-byte page (936) and a single-byte page (1252); so
// must the search when it leaves its fast path at the first failed
// comparison.

#include <cstdint>

#include "CodePages.h"
#include "FuzzInput.h"
#include "OccurrenceSearch.h"
#include "ReferenceReplace.h"
#include "Replacement.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quennow;
  fuzz::FuzzInput input(data, size);
  const std::uint8_t lengths = input.Byte();
  std::string search = input.Bytes(1 + (lengths & 7));
  const std::string replacement = input.Bytes((lengths >> 3) & 7);
  const std::string text = input.Rest();
  for (const AnsiCodePage* page : {&testing::Gbk(), &testing::Latin()}) {
    const ByteText fast = ReplaceAll(page->LeadBytes(), text, search, replacement);
    if (fast != testing::ReferenceReplaceAll(page->LeadBytes(), text, search, replacement)) fuzz::Mismatch();
    ByteText inPlace = text;
    ReplaceText(*page, inPlace, TextEncoding::CodePage, search, replacement);
    if (inPlace != fast) fuzz::Mismatch();
    ByteText linear;
    std::size_t copied = 0;
    ForEachOccurrence(
        page->LeadBytes(), text.data(), text.size(), search,
        [&](std::size_t p) {
          linear.append(text, copied, p - copied).append(replacement);
          copied = p + search.size();
        },
        0);
    linear.append(text, copied);
    if (linear != fast) fuzz::Mismatch();
  }
  return 0;
}
