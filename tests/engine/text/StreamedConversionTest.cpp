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
  static const std::vector<std::string> gbk = {"a", "\n", Hex("D6 D0"), "\r", Hex("B0 A1"), Hex("81 30"), Hex("FF"), Hex("80")};
  static const std::vector<std::string> utf8 = {"a", "\n", "\xE4\xB8\xAD", "\r", "\xC3\xA9", "\xED\xA0\xBD\xED\xB8\x80",
                                                "\xE0\xB8\x81", "\xF0\x9F\x98\x80", "\xE4\xB8", "\xED\xA0\xBD"};
  static const std::vector<std::string> utf16 = {Hex("61 00"), Hex("0A 00"), Hex("2D 4E"), Hex("0D 00"), Hex("3D D8 00 DE"),
                                                 Hex("01 0E"), Hex("3D D8"), Hex("00 DE"), Hex("E9 00")};
  const auto& pieces = encoding == TextEncoding::CodePage ? gbk : encoding == TextEncoding::Utf8 ? utf8 : utf16;
  std::string text;
  const std::size_t count = random() % 40;
  // Mostly texts that convert, so that the whole of them is compared.
  const std::size_t kinds = random() % 4 == 0 ? pieces.size() : 5;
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

// Lines end at LF, CR LF and CR alone, also where a piece's end falls
// between the CR and the LF, and in long pieces (taken many bytes at a time).
TEST(StreamedConversion, RefusalCountsLinesEndedEachWay) {
  struct Case {
    const char* name;
    std::string text;  // UTF-8, ending in ก, which code page 936 lacks
    const char* at;
  };
  const std::string thai = "\xE0\xB8\x81";
  std::string mixed;
  for (int i = 0; i < 300; ++i) mixed += i % 3 == 0 ? "abc\r\n" : i % 3 == 1 ? "\xE4\xB8\xAD\r" : "de\n";
  const std::vector<Case> cases = {
      {"LF", "a\nb\n" + thai, "line 3, column 1"},
      {"CR LF", "a\r\nb\r\nc" + thai, "line 3, column 2"},
      {"CR alone", "a\rb\rc" + thai, "line 3, column 2"},
      {"CR then LF then CR", "\r\n\r" + thai, "line 3, column 1"},
      {"LF then CR", "\n\r" + thai, "line 3, column 1"},
      {"mixed, long", mixed + "x" + thai, "line 301, column 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string expected = "refused: U+0E01 \"" + thai + "\" at " + c.at + " has no form in it";
    EXPECT_EQ(testing::WholeConvert(Gbk(), c.text, TextEncoding::Utf8, true), expected);
    for (const char length : {1, 2, 3, 5, 17, 100}) {
      EXPECT_EQ(testing::StreamedConvert(Gbk(), c.text, TextEncoding::Utf8, true, std::string(1, length)), expected)
          << "pieces of " << int{length};
    }
    // The same text in code page 936, converted the other way.
    const std::string gbk = testing::WholeConvert(Gbk(), c.text.substr(0, c.text.size() - 3), TextEncoding::Utf8, true);
    ASSERT_EQ(gbk.find("refused"), std::string::npos);
    for (const char length : {1, 3, 17, 100}) {
      EXPECT_EQ(testing::StreamedConvert(Gbk(), gbk + Hex("81 30"), TextEncoding::CodePage, false,
                                         std::string(1, length)),
                std::string("refused: bytes 81 30 at ") + c.at + " are no character of code page 936");
    }
  }
}

}  // namespace
}  // namespace quennow
