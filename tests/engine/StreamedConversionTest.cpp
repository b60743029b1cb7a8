// The streamed conversions against the whole-text ones: the same bytes, or
// the same refusal with the same line and column, wherever the pieces end.

#include "StreamedConversion.h"

#include <gtest/gtest.h>

#include <random>

#include "CodePages.h"
#include "PieceCuts.h"
#include "TempDir.h"

namespace quennow {
namespace {

using testing::Gbk;
using testing::Hex;
using testing::Latin;

struct Direction {
  TextEncoding encoding;
  bool toPage;
};
const Direction kDirections[] = {{TextEncoding::CodePage, false},
                                 {TextEncoding::Utf8, true},
                                 {TextEncoding::Utf16Le, false},
                                 {TextEncoding::Utf16Le, true}};

// Texts built from whole characters and from bytes that are none, in each
// encoding, with line feeds so that refusals fall on later lines.
std::string RandomText(std::mt19937& random, TextEncoding encoding) {
  static const std::vector<std::string> gbk = {"a", "\n", Hex("D6 D0"), Hex("B0 A1"), Hex("81 30"), Hex("FF"), Hex("80")};
  static const std::vector<std::string> utf8 = {"a", "\n", "\xE4\xB8\xAD", "\xC3\xA9", "\xED\xA0\xBD\xED\xB8\x80",
                                                "\xE0\xB8\x81", "\xF0\x9F\x98\x80", "\xE4\xB8", "\xED\xA0\xBD"};
  static const std::vector<std::string> utf16 = {Hex("61 00"), Hex("0A 00"), Hex("2D 4E"), Hex("3D D8 00 DE"),
                                                 Hex("01 0E"), Hex("3D D8"), Hex("00 DE"), Hex("E9 00")};
  const auto& pieces = encoding == TextEncoding::CodePage ? gbk : encoding == TextEncoding::Utf8 ? utf8 : utf16;
  std::string text;
  const std::size_t count = random() % 40;
  // Mostly texts that convert, so that the whole of them is compared.
  const std::size_t kinds = random() % 4 == 0 ? pieces.size() : 4;
  for (std::size_t i = 0; i < count; ++i) text += pieces[random() % kinds];
  if (encoding == TextEncoding::Utf16Le && random() % 9 == 0) text += 'x';  // an odd byte at the end
  return text;
}

TEST(StreamedConversion, RandomTextsAndCutsAgreeWithTheWholeText) {
  std::mt19937 random(4);
  for (int round = 0; round < 4000; ++round) {
    const Direction& d = kDirections[round % 4];
    const std::string text = RandomText(random, d.encoding);
    std::string cuts;
    for (int i = 0; i < 3; ++i) cuts += static_cast<char>(1 + random() % 8);
    for (const AnsiCodePage* page : {&Gbk(), &Latin()}) {
      ASSERT_EQ(testing::StreamedConvert(*page, text, d.encoding, d.toPage, cuts),
                testing::WholeConvert(*page, text, d.encoding, d.toPage))
          << testing::ToHex(text) << " cuts " << testing::ToHex(cuts);
    }
  }
}

TEST(StreamedConversion, RefusalOnALaterLineCountsFromTheStartOfTheText) {
  const std::string text = "ab\n\xE4\xB8\xAD\xE4\xB8\xAD\n\xE4\xB8\xAD\xE0\xB8\x81";  // ก on line 3, column 2
  for (char length = 1; length <= 8; ++length) {
    EXPECT_EQ(testing::StreamedConvert(Gbk(), text, TextEncoding::Utf8, true, std::string(1, length)),
              "refused: U+0E01 \"\xE0\xB8\x81\" at line 3, column 2 has no form in it");
  }
}

}  // namespace
}  // namespace quennow
