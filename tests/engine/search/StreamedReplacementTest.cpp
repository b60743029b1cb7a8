// The streamed replacement and encoding check against the whole-text ones,
// over texts cut at every kind of edge: inside a run of lead bytes, inside a
// match, inside a character, behind a NUL byte.

#include "StreamedReplacement.h"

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
using testing::StreamedEncodingOf;
using testing::StreamedReplace;
using testing::WholeReplace;

// Every cut into two pieces, and pieces of one to five bytes.
std::vector<std::pair<std::string, std::size_t>> Cuttings(std::size_t size) {
  std::vector<std::pair<std::string, std::size_t>> cuttings;
  for (std::size_t first = 0; first <= size; ++first) {
    // One piece of `first` bytes, then the rest at once.
    cuttings.push_back({std::string{static_cast<char>(first == 0 ? 1 : first), static_cast<char>(255)}, first});
  }
  for (char length = 1; length <= 5; ++length) cuttings.push_back({std::string(1, length), 0});
  return cuttings;
}

struct ReplaceCase {
  const char* name;
  TextEncoding encoding;
  std::string text;
  std::string search;
  std::string replacement;
  std::string expected;
};

TEST(StreamedReplacement, CutsAnywhereGiveTheWholeTextResult) {
  const std::vector<ReplaceCase> cases = {
      // 中 behind an odd run of lead bytes starts on a second byte.
      {"odd run of lead bytes", TextEncoding::CodePage, Hex("B0 B0 B0 D6 D0 41 B0 B0 D6 D0"), Hex("D6 D0"), "X",
       Hex("B0 B0 B0 D6 D0 41 B0 B0") + "X"},
      {"run counted from the last occurrence", TextEncoding::CodePage, Hex("B0 B0 B0"), Hex("B0"), "X", "XXX"},
      {"longer replacement", TextEncoding::CodePage, "abcabcab", "bc", "XYZW", "aXYZWaXYZWab"},
      {"nothing behind a NUL byte", TextEncoding::CodePage, std::string("ab\0ab", 5), "ab", "c",
       std::string("c\0ab", 4)},
      {"UTF-8", TextEncoding::Utf8, "\xE6\x88\x91\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD", Hex("D6 D0"), "x",
       "\xE6\x88\x91x\xE6\x96\x87x"},
      {"UTF-16 on units only", TextEncoding::Utf16Le, Hex("61 62 61 00 62 00 00 00 62 00"), "b", "c",
       Hex("61 62 61 00 63 00 00 00 62 00")},
      {"UTF-16 odd byte at the end", TextEncoding::Utf16Le, Hex("62 00 62 00 62"), "bb", "c", Hex("63 00 62")},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [cuts, first] : Cuttings(c.text.size())) {
      SCOPED_TRACE(first);
      EXPECT_EQ(testing::ToHex(*StreamedReplace(Gbk(), c.text, c.encoding, c.search, c.replacement, cuts)),
                testing::ToHex(c.expected));
    }
  }
}

// Random texts over few byte values, so that matches, runs of lead bytes and
// NUL bytes meet the edges often.
TEST(StreamedReplacement, RandomTextsAndCutsAgreeWithTheWholeText) {
  std::mt19937 random(16);
  const std::string alphabet = Hex("B0 B0 B0 D6 D0 41 42 0A 00");
  auto draw = [&](std::size_t n, std::size_t values) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += alphabet[random() % values];
    return s;
  };
  for (int round = 0; round < 3000; ++round) {
    const bool withNul = round % 5 == 0;
    const std::string text = draw(random() % 200, withNul ? alphabet.size() : alphabet.size() - 1);
    const std::string search = draw(1 + random() % 6, alphabet.size() - 1);
    const std::string replacement = draw(random() % 4, alphabet.size() - 1);
    std::string cuts;
    for (int i = 0; i < 3; ++i) cuts += static_cast<char>(1 + random() % 9);
    for (const AnsiCodePage* page : {&Gbk(), &Latin()}) {
      for (const TextEncoding encoding : {TextEncoding::CodePage, TextEncoding::Utf8, TextEncoding::Utf16Le}) {
        ASSERT_EQ(StreamedReplace(*page, text, encoding, search, replacement, cuts),
                  WholeReplace(*page, text, encoding, search, replacement))
            << testing::ToHex(text) << " / " << testing::ToHex(search) << " cuts " << testing::ToHex(cuts);
      }
    }
  }
}

TEST(UnmarkedTextCheck, CutsAnywhereGiveWhatTheWholeTextGives) {
  std::mt19937 random(61);
  // Whole characters of one to four bytes, and bytes that make UTF-8 malformed.
  const std::vector<std::string> pieces = {"a", "\n", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80",
                                           "\xD6\xD0", "\x80", "\xE4\xB8", "\xC0\xAF"};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const std::size_t count = random() % 12;
    // Mostly well-formed texts: malformed ones settle at once.
    const std::size_t kinds = round % 3 == 0 ? pieces.size() : 5;
    for (std::size_t i = 0; i < count; ++i) text += pieces[random() % kinds];
    if (round % 7 == 0) text += "\xE4";  // cut by the end of the text
    std::string cuts;
    for (int i = 0; i < 3; ++i) cuts += static_cast<char>(1 + random() % 5);
    ASSERT_EQ(StreamedEncodingOf(Gbk(), text, cuts), EncodingOf(Gbk(), MarkKind::MarkNone, text, UnmarkedFiles::Detect))
        << testing::ToHex(text) << " cuts " << testing::ToHex(cuts);
  }
  // Short texts that read both ways are judged the same, wherever cut.
  for (const auto& [cuts, first] : Cuttings(4)) {
    EXPECT_EQ(StreamedEncodingOf(Gbk(), "a\xC4\xA3z", cuts), TextEncoding::CodePage);  // ģ: 模's first byte
    EXPECT_EQ(StreamedEncodingOf(Gbk(), "a\xC3\xA9z", cuts), TextEncoding::Utf8);      // é
    EXPECT_EQ(StreamedEncodingOf(Gbk(), Hex("EE 90 84 65"), cuts), TextEncoding::CodePage);  // 類別
    EXPECT_EQ(StreamedEncodingOf(Gbk(), Hex("EE 90 84 2E"), cuts), TextEncoding::Utf8);
  }
}

}  // namespace
}  // namespace quennow
