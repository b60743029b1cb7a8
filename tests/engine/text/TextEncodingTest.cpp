#include "TextEncoding.h"

#include <gtest/gtest.h>

#include "CodePages.h"
#include "TempDir.h"
#include "Utf16Text.h"
#include "Utf8Validation.h"

namespace quennow {
namespace {

using testing::Gbk;
using testing::Hex;

struct Utf8Case {
  const char* name;
  std::string text;
  bool wellFormed;
};

class StrictUtf8Cases : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(StrictUtf8Cases, AgreeWithTheStandard) {
  const Utf8Case& c = GetParam();
  EXPECT_EQ(CheckStrictUtf8(c.text.data(), c.text.size()).wellFormed, c.wellFormed);
  // The same verdict behind a long ASCII stretch, where 16 bytes are taken at a time.
  const std::string behind = std::string(37, 'a') + c.text;
  EXPECT_EQ(CheckStrictUtf8(behind.data(), behind.size()).wellFormed, c.wellFormed);
}

INSTANTIATE_TEST_SUITE_P(
    TextEncoding, StrictUtf8Cases,
    ::testing::Values(Utf8Case{"Empty", "", true}, Utf8Case{"NulIsAscii", Hex("00 61 00"), true},
                      Utf8Case{"Chinese", "中文", true}, Utf8Case{"TwoByte", Hex("C2 A9"), true},
                      Utf8Case{"Emoji", Hex("F0 9F 98 80"), true},
                      Utf8Case{"HighestCharacter", Hex("F4 8F BF BF"), true},
                      Utf8Case{"AboveHighest", Hex("F4 90 80 80"), false},
                      Utf8Case{"OverlongTwoByte", Hex("C0 80"), false},
                      Utf8Case{"OverlongThreeByte", Hex("E0 80 80"), false},
                      Utf8Case{"OverlongFourByte", Hex("F0 80 80 80"), false},
                      Utf8Case{"SurrogateHalf", Hex("ED A0 80"), false},
                      Utf8Case{"LastBeforeSurrogates", Hex("ED 9F BF"), true},
                      Utf8Case{"LoneContinuation", Hex("80"), false},
                      Utf8Case{"CutAtTheEnd", Hex("E4 B8"), false},
                      Utf8Case{"CutBeforeAscii", Hex("E4 B8 41 42 43 44"), false},
                      Utf8Case{"F5IsNoLead", Hex("F5 80 80 80"), false},
                      Utf8Case{"GbkZhongWen", Hex("D6 D0 CE C4"), false}),
    [](const auto& info) { return std::string(info.param.name); });

struct DetectionCase {
  const char* name;
  MarkKind mark;
  std::string text;
  TextEncoding expected;
};

class DetectionCases : public ::testing::TestWithParam<DetectionCase> {};

TEST_P(DetectionCases, TellTheEncoding) {
  const DetectionCase& c = GetParam();
  EXPECT_EQ(EncodingOf(Gbk(), c.mark, c.text, UnmarkedFiles::Detect), c.expected);
  // The old reading: without a mark, always the code page.
  const TextEncoding old = c.mark == MarkKind::MarkNone ? TextEncoding::CodePage : c.expected;
  EXPECT_EQ(EncodingOf(Gbk(), c.mark, c.text, UnmarkedFiles::CodePage), old);
}

constexpr MarkKind kNone = MarkKind::MarkNone;
INSTANTIATE_TEST_SUITE_P(
    TextEncoding, DetectionCases,
    ::testing::Values(
        DetectionCase{"MarkedUtf16", MarkKind::MarkUtf16Le, Hex("2D 4E"), TextEncoding::Utf16Le},
        DetectionCase{"MarkedUtf8EvenIfMalformed", MarkKind::MarkUtf8, Hex("C3 28"), TextEncoding::Utf8},
        DetectionCase{"AsciiIsCodePage", kNone, "plain text", TextEncoding::CodePage},
        DetectionCase{"UnmarkedChinese", kNone, "中文", TextEncoding::Utf8},
        DetectionCase{"UnmarkedOneChineseCharacter", kNone, "a中", TextEncoding::Utf8},
        DetectionCase{"UnmarkedWithNul", kNone, "中" + Hex("00") + "b", TextEncoding::Utf8},
        DetectionCase{"GbkIsCodePage", kNone, Hex("D6 D0 CE C4"), TextEncoding::CodePage},
        DetectionCase{"OverlongIsCodePage", kNone, Hex("C0 80 E4 B8 AD"), TextEncoding::CodePage},
        // C4 A3 is one GBK character and U+0123 in UTF-8: one such character
        // alone keeps the page's reading.
        DetectionCase{"SingleTwoByteFormThatIsGbk", kNone, "x" + Hex("C4 A3") + "y", TextEncoding::CodePage},
        DetectionCase{"TwoTwoByteForms", kNone, Hex("C2 A9 C2 A9"), TextEncoding::Utf8},
        // Short texts that read both ways: the plausible reading wins.
        DetectionCase{"Latin1SymbolBetweenWords", kNone, "Copyright \xC2\xA9 2024", TextEncoding::Utf8},
        DetectionCase{"LatinLetterInAWord", kNone, "Fran\xC3\xA7" "ais", TextEncoding::Utf8},
        DetectionCase{"PinyinTones", kNone, "p\xC4\xABn y\xC4\xABn", TextEncoding::Utf8},
        DetectionCase{"GreekWord", kNone, "\xCE\xB1\xCE\xB2", TextEncoding::Utf8},
        DetectionCase{"CyrillicWord", kNone, "\xD0\x94\xD0\xB0", TextEncoding::Utf8},
        DetectionCase{"GbkWeiZhiIsGreekAndHebrew", kNone, "<" + Hex("CE B4 D6 AA") + ">", TextEncoding::CodePage},
        DetectionCase{"GbkMuLuIsRareLatin", kNone, "[" + Hex("C4 BF C2 BC") + "]", TextEncoding::CodePage},
        DetectionCase{"GbkXiaoIsALoneCyrillicLetter", kNone, Hex("D0 A1"), TextEncoding::CodePage},
        DetectionCase{"GbkMeiIsARareLatin1Letter", kNone, "%s (" + Hex("C3 BF") + " %gs)", TextEncoding::CodePage},
        DetectionCase{"GbkLeiBieIsPrivateUseAndALetter", kNone, Hex("EE 90 84 65"), TextEncoding::CodePage},
        DetectionCase{"ThreeByteFormBeforeALetterThatGbkCannotPair", kNone, "\xE4\xB8\xAD" "a",
                      TextEncoding::Utf8},
        DetectionCase{"NineTwoByteFormsAreNotShort", kNone, Hex("CE B4 D6 AA CE B4 D6 AA CE B4 D6 AA CE B4 D6 AA CE B4"),
                      TextEncoding::Utf8},
        DetectionCase{"SingleThreeByteForm", kNone, "25" + Hex("E2 84 83"), TextEncoding::Utf8},
        // English typesetting: one sign of it with a letter behind reads
        // as two rare GBK characters (What’s is 鈥檚), but it is UTF-8.
        DetectionCase{"ApostropheBeforeALetter", kNone, "What\xE2\x80\x99s new", TextEncoding::Utf8},
        DetectionCase{"DashBetweenWords", kNone, "read\xE2\x80\x94only", TextEncoding::Utf8},
        DetectionCase{"EllipsisBeforeALetter", kNone, "Loading\xE2\x80\xA6" "done", TextEncoding::Utf8},
        DetectionCase{"OpeningQuoteBeforeALetter", kNone, "\xE2\x80\x9CQuoted", TextEncoding::Utf8},
        DetectionCase{"TradeMarkBeforeALetter", kNone, "Acme\xE2\x84\xA2" "s", TextEncoding::Utf8}),
    [](const auto& info) { return std::string(info.param.name); });

// UTF-8 damaged at a few places against code-page text: what the check
// finds, fed whole and in pieces of every size up to 9 bytes.
// The check fed `text` in pieces of `size` bytes until it has settled.
UnmarkedTextCheck FedInPieces(const std::string& text, std::size_t size) {
  UnmarkedTextCheck check;
  for (std::size_t at = 0; at < text.size() && !check.Settled(); at += size) {
    check.Feed(text.data() + at, std::min(size, text.size() - at));
  }
  return check;
}

// GBK words of one or two characters whose bytes are also two-byte UTF-8,
// standing alone in a file or in a comment of ASCII source; and UTF-8 texts
// whose characters beyond ASCII stand alone as well, which must stay UTF-8.
// Fed whole and in pieces of every size up to 5 bytes: a run of characters
// and the bytes around it may fall in different pieces.
TEST(UnmarkedTextCheck, WordsAloneAtALineEnd) {
  struct Case {
    const char* name;
    std::string text;
    TextEncoding expected;
  };
  const std::vector<Case> cases = {
      {"GBK lu (dew) alone, a pilcrow in UTF-8", Hex("C2 B6"), TextEncoding::CodePage},
      {"GBK lu and a line feed", Hex("C2 B6 0A"), TextEncoding::CodePage},
      {"GBK mei (coal) and CR LF, u acute in UTF-8", Hex("C3 BA 0D 0A"), TextEncoding::CodePage},
      {"GBK lu (surname) in a shell comment, a not sign", "x = 1\n# " + Hex("C2 AC") + "\nprint(x)\n",
       TextEncoding::CodePage},
      {"GBK nv (woman) in a C++ comment, U with a ring", "int n = 0; // " + Hex("C5 AE") + "\nreturn n;\n",
       TextEncoding::CodePage},
      {"GBK longlong in a comment, two inverted exclamation marks", "# " + Hex("C2 A1 C2 A1") + "\n",
       TextEncoding::CodePage},
      {"GBK lu (road) behind a tab at the end", "a\t" + Hex("C2 B7"), TextEncoding::CodePage},
      {"GBK words in two comments", "# " + Hex("C2 BD") + "\nx = 1\n# " + Hex("C5 AE") + "\n",
       TextEncoding::CodePage},
      {"UTF-8 letter in a word at a line end", "Per\xC3\xBA\n", TextEncoding::Utf8},
      {"UTF-8 degree sign behind a digit", "max 30\xC2\xB0\n", TextEncoding::Utf8},
      {"UTF-8 French word a at a line end", "Bienvenue \xC3\xA0\n", TextEncoding::Utf8},
      {"UTF-8 closing guillemet at a line end", "Suivant \xC2\xBB\n", TextEncoding::Utf8},
      {"UTF-8 copyright sign alone", "\xC2\xA9", TextEncoding::Utf8},
      {"UTF-8 Cyrillic word alone", "\xD0\x94\xD0\xB0", TextEncoding::Utf8},
      {"UTF-8 sign alone beside a word in a letter", "\xC2\xB6 x \xC3\xA9t\xC3\xA9\n", TextEncoding::Utf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncodingOf(Gbk(), MarkKind::MarkNone, c.text, UnmarkedFiles::Detect), c.expected);
    for (std::size_t size = 1; size <= 5; ++size) {
      SCOPED_TRACE(size);
      EXPECT_EQ(FedInPieces(c.text, size).Result(Gbk()), c.expected);
    }
  }
}

TEST(UnmarkedTextCheck, DamagedUtf8IsToldFromCodePageText) {
  struct Case {
    const char* name;
    std::string text;
    bool damaged;
    std::size_t places;
    std::size_t first;  // where the first damage starts
    std::string bytes;
  };
  std::string zhong;  // 中 40 times: 120 bytes
  for (int i = 0; i < 40; ++i) zhong += "\xE4\xB8\xAD";
  std::string longer;  // 中 400 times, with four damaged characters
  for (int i = 0; i < 400; ++i) longer += i % 100 == 50 ? "\xE4\xB8" : "\xE4\xB8\xAD";
  std::string spread;  // a damaged character every tenth
  for (int i = 0; i < 100; ++i) spread += i % 10 == 5 ? "\xE4\xB8" : "\xE4\xB8\xAD";
  std::string gbk;  // 中文 in GBK, 40 times
  for (int i = 0; i < 40; ++i) gbk += Hex("D6 D0 CE C4");
  const std::vector<Case> cases = {
      {"byte lost", zhong.substr(0, 61) + zhong.substr(62), true, 1, 60, Hex("E4 AD")},
      {"first byte lost", zhong.substr(0, 60) + zhong.substr(61), true, 1, 60, Hex("B8")},
      {"byte added inside a character", zhong.substr(0, 61) + "x" + zhong.substr(61), true, 1, 60, Hex("E4")},
      {"lone continuation byte", "a\n" + zhong.substr(0, 60) + Hex("80") + zhong.substr(60), true, 1, 62, Hex("80")},
      {"cut at the end", zhong + Hex("E4 B8"), true, 1, 120, Hex("E4 B8")},
      {"four places in long text", longer, true, 4, 150, Hex("E4 B8")},
      {"too little text around the damage", zhong.substr(0, 30) + Hex("E4") + zhong.substr(0, 30), false, 1, 30, Hex("E4")},
      {"damage every tenth character", spread, false, 8, 15, Hex("E4 B8")},  // settled at the eighth
      {"GBK text", gbk, false, 1, 0, Hex("D6")},  // bad bytes side by side: one place
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t piece = 1; piece <= 10; ++piece) {
      const std::size_t size = piece == 10 ? c.text.size() : piece;
      const UnmarkedTextCheck check = FedInPieces(c.text, size);
      EXPECT_EQ(check.Damaged(), c.damaged) << "pieces of " << size;
      EXPECT_EQ(check.Result(Gbk()), TextEncoding::CodePage);
      EXPECT_EQ(check.DamagedPlaces(), c.places) << "pieces of " << size;
      EXPECT_EQ(check.FirstDamage(), c.first) << "pieces of " << size;
      EXPECT_EQ(testing::ToHex(check.DamagedBytes()), testing::ToHex(c.bytes)) << "pieces of " << size;
    }
  }
}

// Too short to call damaged, but as much UTF-8 as code-page text: a byte
// lost in a few words of UTF-8, against GBK words.
TEST(UnmarkedTextCheck, ShortDamagedUtf8ReadsBothWays) {
  const std::string text = "第一行\n中文测试文件\n";
  std::string longer;
  for (int i = 0; i < 40; ++i) longer += "中文";
  struct Case {
    const char* name;
    std::string text;
    bool ambiguous;
  };
  const std::vector<Case> cases = {
      {"byte lost", text.substr(0, 14) + text.substr(15), true},
      {"byte added", text.substr(0, 13) + Hex("B8") + text.substr(13), true},
      // A byte added inside a character leaves three bad bytes: too many here.
      {"byte added inside a character", text.substr(0, 14) + "x" + text.substr(14), false},
      {"well-formed", text, false},
      {"damaged, and long enough to say so", longer.substr(0, 31) + longer.substr(32), false},
      {"GBK words", Hex("B5 DA D2 BB D0 D0 0A D6 D0 CE C4 B2 E2 CA D4"), false},  // 第一行 中文测试
      {"a byte lost in two characters", Hex("E4 B8 AD E6 96"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UnmarkedTextCheck check;
    check.Feed(c.text.data(), c.text.size());
    EXPECT_EQ(check.Ambiguous(), c.ambiguous);
  }
}

// UTF-16 without a mark: told by the NUL bytes of its ASCII characters,
// fed whole and in pieces of every size up to 9 bytes.
TEST(UnmarkedTextCheck, Utf16WithoutAMarkIsToldByItsNulBytes) {
  using Order = UnmarkedTextCheck::Utf16Order;
  const auto bigEndian = [](std::string text) {
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) std::swap(text[i], text[i + 1]);
    return text;
  };
  // "Copyright 2024 中文说明\r\n" and a second line, as Windows tools write it.
  const std::string gbkText = "Copyright 2024 " + Hex("D6 D0 CE C4 CB B5 C3 F7") + "\r\nline two\r\n";
  const std::string le = AnsiTextToUtf16Le(Gbk(), gbkText);
  std::string chineseOnly;  // 中文 lines: one ASCII character in five
  for (int i = 0; i < 20; ++i) chineseOnly += Hex("2D 4E 87 65 2D 4E 87 65 0A 00");
  struct Case {
    const char* name;
    std::string text;
    Order expected;
  };
  const std::vector<Case> cases = {
      {"little-endian", le, Order::LittleEndian},
      {"big-endian", bigEndian(le), Order::BigEndian},
      {"ASCII only", AnsiTextToUtf16Le(Gbk(), "plain"), Order::LittleEndian},
      {"Chinese lines", chineseOnly, Order::LittleEndian},
      {"behind an odd number of bytes", "x" + bigEndian(le), Order::LittleEndian},
      {"UTF-8 with a NUL byte", "中" + Hex("00") + "b", Order::None},
      {"UTF-8 with NUL bytes on both sides", "ab" + Hex("00 00") + "中文" + Hex("00 00"), Order::None},
      {"GBK text", gbkText, Order::None},
      {"one NUL", Hex("61 00"), Order::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t piece = 1; piece <= 10; ++piece) {
      const std::size_t size = piece == 10 ? c.text.size() : piece;
      const UnmarkedTextCheck check = FedInPieces(c.text, size);
      EXPECT_EQ(check.Utf16WithoutMark(), c.expected) << "pieces of " << size;
    }
  }
}

}  // namespace
}  // namespace quennow
