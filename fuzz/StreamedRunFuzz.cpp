// A text cut into pieces at any edges must be replaced, converted (bytes or
// refusal message), and its encoding told, exactly as the whole text is: under a double-byte page (936), GB18030
// (54936, four-byte characters) and a single-byte page (1252), as code-page, UTF-8 and UTF-16 text.

#include <cstdint>
#include <utility>

#include "CodePages.h"
#include "FuzzInput.h"
#include "PieceCuts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quennow;
  fuzz::FuzzInput input(data, size);
  const std::uint8_t lengths = input.Byte();
  const std::string search = input.Bytes(1 + (lengths & 7));
  const std::string replacement = input.Bytes((lengths >> 3) & 7);
  const std::string cuts = input.Bytes(1 + (input.Byte() & 3));
  const std::string text = input.Rest();
  for (const AnsiCodePage* page : {&testing::Gbk(), &testing::Gb18030(), &testing::Latin()}) {
    for (const TextEncoding encoding : {TextEncoding::CodePage, TextEncoding::Utf8, TextEncoding::Utf16Le}) {
      if (testing::StreamedReplace(*page, text, encoding, search, replacement, cuts) !=
          testing::WholeReplace(*page, text, encoding, search, replacement)) {
        fuzz::Mismatch();
      }
    }
    for (const auto& [encoding, toPage] : {std::pair{TextEncoding::CodePage, false}, std::pair{TextEncoding::Utf8, true},
                                           std::pair{TextEncoding::Utf16Le, false}, std::pair{TextEncoding::Utf16Le, true}}) {
      if (testing::StreamedConvert(*page, text, encoding, toPage, cuts) !=
          testing::WholeConvert(*page, text, encoding, toPage)) {
        fuzz::Mismatch();
      }
    }
    if (testing::StreamedEncodingOf(*page, text, cuts) !=
        EncodingOf(*page, MarkKind::MarkNone, text, UnmarkedFiles::Detect)) {
      fuzz::Mismatch();
    }
  }
  return 0;
}
