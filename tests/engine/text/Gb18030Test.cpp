// Code page 54936, GB18030: its four-byte characters next to the one- and
// two-byte ones, in the conversions both ways, their refusals, the search
// (whole characters only) and texts that arrive in pieces.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>

#include "AnsiConversion.h"
#include "CodePages.h"
#include "ConversionRefusal.h"
#include "PieceCuts.h"
#include "ReferenceConverter.h"
#include "Replacement.h"
#include "TempDir.h"
#include "UserText.h"
#include "Utf16Text.h"
#include "Wtf8.h"

namespace quennow {
namespace {

using testing::Gb18030;
using testing::ToHex;

// Every test here needs the page, which Wine lacks.
class Gb18030Page : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HasGb18030()) GTEST_SKIP() << testing::kNoGb18030;
  }
};

template <typename Case>
class Gb18030Cases : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (!testing::HasGb18030()) GTEST_SKIP() << testing::kNoGb18030;
  }
};

// The converter's decoding of exactly these bytes as one code point, or
// nothing when they are no character.
std::u16string ReferenceCharacter(const std::string& bytes) {
  const auto units = testing::ReferenceDecode(Gb18030(), bytes);
  if (!units || units->empty() || units->size() > 2) return u"";
  if (units->size() == 2 && ((*units)[0] < 0xD800 || (*units)[0] > 0xDBFF)) return u"";
  return *units;
}

std::string FourBytes(std::uint32_t number) {
  char form[4];
  FourByteFormOf(number, form);
  return std::string(form, 4);
}

// Every byte, pair and four-byte form of the Basic Multilingual Plane, and
// the supplementary forms at a stride, read as the converter reads them (or
// refused where it finds no character), and written back as it writes them.
TEST_F(Gb18030Page, AgreesWithTheSystemConverterOnEveryForm) {
  int characters = 0;
  auto check = [&](const std::string& bytes) {
    const std::u16string unit = ReferenceCharacter(bytes);
    if (unit.empty()) {
      EXPECT_THROW(AnsiTextToUtf8(Gb18030(), bytes), ConversionRefused) << ToHex(bytes);
      return;
    }
    ++characters;
    const ByteText utf8 = AnsiTextToUtf8(Gb18030(), bytes);
    EXPECT_EQ(ToHex(utf8), ToHex(Wtf8FromUtf16(unit))) << ToHex(bytes);
    const auto written = testing::ReferenceEncode(Gb18030(), unit);
    ASSERT_TRUE(written.has_value()) << ToHex(bytes);
    EXPECT_EQ(ToHex(Utf8TextToAnsi(Gb18030(), utf8)), ToHex(*written)) << ToHex(bytes);
  };
  for (int b = 0; b < 256; ++b) {
    if (!Gb18030().LeadBytes().Contains(static_cast<unsigned char>(b))) check(std::string(1, static_cast<char>(b)));
  }
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0; trail < 256; ++trail) {
      if (!IsFourByteDigit(static_cast<unsigned char>(trail))) check({static_cast<char>(lead), static_cast<char>(trail)});
    }
  }
  for (std::uint32_t number = 0; number < kFourByteBmpCount; ++number) check(FourBytes(number));
  // Past the plane's forms, through the gap up to 90 30 81 30, the
  // supplementary planes and the forms beyond U+10FFFF.
  for (std::uint32_t number = kFourByteBmpCount; number < 126 * 10 * 126 * 10; number += 97) check(FourBytes(number));
  EXPECT_GT(characters, 21000 + 39000 + 10000);
}

// Every unit the plane holds outside the surrogates is written as the
// converter writes it, by the tables (many of them in four bytes).
TEST_F(Gb18030Page, WritesEveryUnitAsTheSystemConverter) {
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const auto written = testing::ReferenceEncode(Gb18030(), std::u16string(1, static_cast<char16_t>(c)));
    ASSERT_TRUE(written.has_value()) << static_cast<unsigned>(c);
    std::string utf8;
    AppendUtf8(utf8, c);
    ASSERT_EQ(ToHex(Utf8TextToAnsi(Gb18030(), utf8)), ToHex(*written)) << static_cast<unsigned>(c);
  }
}

// Random texts of characters of every length and of bytes that are none:
// converted exactly as the system converter converts the whole text, or
// refused exactly where it finds no character; and back.
TEST_F(Gb18030Page, RandomTextsConvertAsTheSystemConverter) {
  const std::string parts[] = {"a",  "0", "\n", "\xD6\xD0", "\x81\x30\x81\x30", "\x95\x32\x82\x36",
                               "\x84\x31\xA4\x39", "\xE3\x32\x9A\x35", "\x81", "\x81\x30", "\x80",
                               "\xFF", "\x84\x31\xA5\x30", "\x81\x7F"};
  std::mt19937 random(54936);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const std::size_t count = random() % 12;
    // Mostly texts that convert, so that the whole of them is compared.
    const std::size_t kinds = round % 4 == 0 ? std::size(parts) : 8;
    for (std::size_t i = 0; i < count; ++i) text += parts[random() % kinds];
    const auto units = testing::ReferenceDecode(Gb18030(), text);
    const std::string converted = testing::WholeConvert(Gb18030(), text, TextEncoding::CodePage, false);
    if (!units) {
      EXPECT_TRUE(converted.starts_with("refused")) << ToHex(text);
      continue;
    }
    ASSERT_EQ(ToHex(converted), ToHex(Wtf8FromUtf16(*units))) << ToHex(text);
    const auto written = testing::ReferenceEncode(Gb18030(), *units);
    ASSERT_TRUE(written.has_value()) << ToHex(text);
    EXPECT_EQ(ToHex(Utf8TextToAnsi(Gb18030(), converted)), ToHex(*written)) << ToHex(text);
  }
}

struct FormCase {
  const char* name;
  std::string bytes;
  std::string utf8;
};

// Failures name the case, not its bytes in memory.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class Gb18030Forms : public Gb18030Cases<FormCase> {};

TEST_P(Gb18030Forms, ConvertBothWays) {
  const FormCase& c = GetParam();
  EXPECT_EQ(ToHex(AnsiTextToUtf8(Gb18030(), c.bytes)), ToHex(c.utf8));
  EXPECT_EQ(ToHex(Utf8TextToAnsi(Gb18030(), c.utf8)), ToHex(c.bytes));
  // Between other text, which must come through unchanged around it.
  EXPECT_EQ(ToHex(AnsiTextToUtf8(Gb18030(), "a" + c.bytes + "\xD6\xD0z")), ToHex("a" + c.utf8 + "\xE4\xB8\xADz"));
  EXPECT_EQ(ToHex(Utf8TextToAnsi(Gb18030(), "a" + c.utf8 + "\xE4\xB8\xADz")), ToHex("a" + c.bytes + "\xD6\xD0z"));
  // UTF-16 both ways, a character beyond U+FFFF as its surrogate pair.
  const auto units = Utf16FromUtf8(c.utf8, LoneSurrogates::Refused);
  ASSERT_TRUE(units.has_value());
  const std::string utf16(reinterpret_cast<const char*>(units->data()), units->size() * 2);
  EXPECT_EQ(ToHex(AnsiTextToUtf16Le(Gb18030(), c.bytes)), ToHex(utf16));
  EXPECT_EQ(ToHex(Utf16LeToAnsi(Gb18030(), utf16)), ToHex(c.bytes));
}

INSTANTIATE_TEST_SUITE_P(
    RangeEdges, Gb18030Forms,
    ::testing::Values(FormCase{"FirstOfThePlane", "\x81\x30\x81\x30", "\xC2\x80"},
                      FormCase{"LastOfThePlane", "\x84\x31\xA4\x39", "\xEF\xBF\xBF"},
                      FormCase{"Mark", "\x84\x31\x95\x33", "\xEF\xBB\xBF"},
                      FormCase{"FirstSupplementary", "\x90\x30\x81\x30", "\xF0\x90\x80\x80"},
                      FormCase{"LastSupplementary", "\xE3\x32\x9A\x35", "\xF4\x8F\xBF\xBF"},
                      FormCase{"RareHanzi", "\x95\x32\x82\x36", "\xF0\xA0\x80\x80"},  // U+20000
                      FormCase{"TwoByteHanzi", "\xD6\xD0", "\xE4\xB8\xAD"},
                      FormCase{"Euro", "\xA2\xE3", "\xE2\x82\xAC"},
                      // Moved by the revision of 2022: onto a character of
                      // the plane, onto one beyond it, vertical punctuation.
                      FormCase{"RevisedRadical", "\xFE\x59", "\xE9\xBE\xB4"},          // U+9FB4
                      FormCase{"RevisedRadicalBeyond", "\xFE\x51", "\xF0\xA0\x82\x87"},  // U+20087
                      FormCase{"RevisedVerticalComma", "\xA6\xD9", "\xEF\xB8\x90"}),   // U+FE10
    [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

// The forms the 2005 table gave the characters that moved read as those
// characters, and are written in their two bytes: the four-byte forms, and
// the private-use units of the codes that now read otherwise.
TEST_F(Gb18030Page, EarlierFormsOfMovedCharactersAreTheSameCharacters) {
  const struct {
    std::string earlier;
    bool fromPage;
    std::string bytes;
  } cases[] = {
      {"\x82\x35\x90\x37", true, "\xFE\x59"},          // U+9FB4 in four bytes
      {"\x84\x31\x82\x36", true, "\xA6\xD9"},          // U+FE10 in four bytes
      {"\x95\x32\x90\x31", true, "\xFE\x51"},          // U+20087 in four bytes
      {"\xEE\xA0\x96", false, "\xFE\x51"},              // U+E816, FE 51 in 2005
      {"\xEE\xA0\x9E", false, "\xFE\x59"},              // U+E81E, FE 59 in 2005
      {"\xEE\x9E\x8D", false, "\xA6\xD9"},              // U+E78D, A6 D9 in 2005
  };
  for (const auto& c : cases) {
    const std::string utf8 = c.fromPage ? AnsiTextToUtf8(Gb18030(), c.earlier) : c.earlier;
    EXPECT_EQ(ToHex(Utf8TextToAnsi(Gb18030(), utf8)), ToHex(c.bytes)) << ToHex(c.earlier);
    if (c.fromPage) {
      EXPECT_EQ(ToHex(utf8), ToHex(AnsiTextToUtf8(Gb18030(), c.bytes))) << ToHex(c.earlier);
    }
    // A user's text (a search or replacement) is written the same way.
    const auto units = Utf16FromUtf8(utf8, LoneSurrogates::Refused);
    ASSERT_TRUE(units.has_value());
    ByteText bytes;
    char32_t missing = 0;
    ASSERT_TRUE(Gb18030().EncodeExactly(*units, bytes, missing));
    EXPECT_EQ(ToHex(bytes), ToHex(c.bytes)) << ToHex(c.earlier);
  }
}

struct RefusalCase {
  const char* name;
  std::string text;
  bool toPage;
  const char* message;
};

// Failures name the case, not its bytes in memory.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Gb18030Refusals : public Gb18030Cases<RefusalCase> {};

TEST_P(Gb18030Refusals, NameTheBytesAndWhereTheyAre) {
  const RefusalCase& c = GetParam();
  try {
    if (c.toPage) {
      Utf8TextToAnsi(Gb18030(), c.text);
    } else {
      AnsiTextToUtf8(Gb18030(), c.text);
    }
    ADD_FAILURE() << "not refused";
  } catch (const ConversionRefused& refused) {
    EXPECT_EQ(std::string(refused.what()), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Gb18030Refusals,
    ::testing::Values(
        RefusalCase{"LoneLeadAtEnd", "ab\x81", false, "byte 81 at line 1, column 3 is no character of code page 54936"},
        RefusalCase{"LeadBeforeLineFeed", "\x81\n", false,
                    "byte 81 at line 1, column 1 is no character of code page 54936"},
        RefusalCase{"FourByteStartAtEnd", "\x81\x30\x81\x30x\x81\x30", false,
                    "bytes 81 30 at line 1, column 3 are no character of code page 54936"},
        RefusalCase{"FourByteStartWithoutItsLastByte", "\x81\x30\x81", false,
                    "bytes 81 30 at line 1, column 1 are no character of code page 54936"},
        RefusalCase{"FourByteStartBeforeText", "\xD6\xD0\x81\x30xy", false,
                    "bytes 81 30 at line 1, column 2 are no character of code page 54936"},
        RefusalCase{"PastThePlane", "\n\x84\x31\xA5\x30", false,
                    "bytes 84 31 A5 30 at line 2, column 1 are no character of code page 54936"},
        RefusalCase{"BeforeTheSupplementaryForms", "\x8F\x39\xFE\x39", false,
                    "bytes 8F 39 FE 39 at line 1, column 1 are no character of code page 54936"},
        RefusalCase{"PastU10FFFF", "\xE3\x32\x9A\x36", false,
                    "bytes E3 32 9A 36 at line 1, column 1 are no character of code page 54936"},
        RefusalCase{"LastFormOfAll", "\xFE\x39\xFE\x39", false,
                    "bytes FE 39 FE 39 at line 1, column 1 are no character of code page 54936"},
        // Written out, a four-byte character counts as one column.
        RefusalCase{"MalformedAfterFourByteForms", "\xF0\xA0\x80\x80\xC2\x80\xC3", true,
                    "byte C3 at line 1, column 3 is no UTF-8 character"},
        RefusalCase{"SurrogateHalf", "\xC2\x80\xED\xA0\x80", true, "U+D800 at line 1, column 2 is a surrogate half"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// A text of every kind of character, converted in pieces of every length
// from 1 to 9 bytes, gives what the whole-text conversion gives, both ways;
// so does a cut-short four-byte form at its end.
TEST_F(Gb18030Page, PiecesConvertAsTheWholeText) {
  const std::string text =
      "a\x81\x30\x81\x30\xD6\xD0\x90\x30\x81\x30z\xFE\x51\r\n\x84\x31\x95\x33\xA6\xD9\xE3\x32\x9A\x35\x80";
  for (const std::string& gb : {text.substr(0, text.size() - 1), text, std::string(text) + "\x81\x30\x81"}) {
    for (char length = 1; length <= 9; ++length) {
      const std::string cuts(1, length);
      const std::string whole = testing::WholeConvert(Gb18030(), gb, TextEncoding::CodePage, false);
      EXPECT_EQ(testing::StreamedConvert(Gb18030(), gb, TextEncoding::CodePage, false, cuts), whole)
          << static_cast<int>(length);
      if (whole.starts_with("refused")) continue;
      EXPECT_EQ(ToHex(testing::StreamedConvert(Gb18030(), whole, TextEncoding::Utf8, true, cuts)), ToHex(gb))
          << static_cast<int>(length);
    }
  }
}

struct SearchCase {
  const char* name;
  std::string text;
  std::string search;
  std::string replaced;  // the text with "#" for each occurrence
};

// Failures name the case, not its bytes in memory.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class Gb18030Search : public Gb18030Cases<SearchCase> {};

TEST_P(Gb18030Search, MatchesWholeCharactersOnly) {
  const SearchCase& c = GetParam();
  EXPECT_EQ(ToHex(ReplaceAll(Gb18030().LeadBytes(), c.text, c.search, "#")), ToHex(c.replaced));
  // The same whatever the pieces the text arrives in.
  for (char length = 1; length <= 9; ++length) {
    const auto streamed =
        testing::StreamedReplace(Gb18030(), c.text, TextEncoding::CodePage, c.search, "#", std::string(1, length));
    ASSERT_TRUE(streamed.has_value());
    EXPECT_EQ(ToHex(*streamed), ToHex(c.replaced)) << static_cast<int>(length);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Gb18030Search,
    ::testing::Values(
        // U+0080: its digits are no "0", its middle no "0" followed by a lead.
        SearchCase{"DigitInsideFourBytes", "\x81\x30\x81\x30" "0", "0", "\x81\x30\x81\x30#"},
        SearchCase{"DigitsInsideFourBytes", "\x81\x30\x81\x30\x81\x30\x81\x30", "0", "\x81\x30\x81\x30\x81\x30\x81\x30"},
        SearchCase{"FourBytesWhole", "x\x81\x30\x81\x30\x81\x30\x81\x30", "\x81\x30\x81\x30", "x##"},
        // A1 81 is one character: the match at its second byte is none, the
        // one behind the "0" after it is.
        SearchCase{"BehindAPairsSecondByte", "\xA1\x81\x30\x81\x30\x81\x30\x81\x30", "\x81\x30\x81\x30",
                   "\xA1\x81\x30#\x81\x30"},
        // 81 30 81 30 | 82 30 82 30: "81 30 82 30" straddles the two.
        SearchCase{"StraddlingTwoCharacters", "\x81\x30\x81\x30\x82\x30\x82\x30", "\x81\x30\x82\x30",
                   "\x81\x30\x81\x30\x82\x30\x82\x30"},
        SearchCase{"TwoByteCharacter", "\xD6\xD0\x81\x30\x81\x30\xD6\xD0", "\xD6\xD0", "#\x81\x30\x81\x30#"},
        // "0" after a lead byte, 81 30 cut short at the end: never a match.
        SearchCase{"CutShortAtEnd", "a\x81\x30", "0", "a\x81\x30"},
        // A search text that ends inside a character matches nowhere.
        SearchCase{"SearchEndsInsideACharacter", "\x81\x30\x81\x30", "\x81\x30", "\x81\x30\x81\x30"},
        SearchCase{"NulEndsTheSearch", std::string("0\0" "0", 3), "0", std::string("#\0" "0", 3)}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

// The rule written out literally: walk the characters from the end of the
// last occurrence; an occurrence starts at one where the search text
// matches in front of the first NUL.
std::string LiteralReplace(const std::string& text, const std::string& search, const std::string& replacement) {
  const auto* u = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t region = std::min(text.find('\0'), text.size());
  std::string out;
  std::size_t copied = 0;
  for (std::size_t at = 0; at < region;) {
    if (at + search.size() <= region && text.compare(at, search.size(), search) == 0) {
      out += text.substr(copied, at - copied) + replacement;
      at = copied = at + search.size();
      continue;
    }
    at += Gb18030().LeadBytes().CharacterLength(u + at, text.size() - at);
  }
  return out + text.substr(copied);
}

// Random texts of characters, their parts and NULs, searched for whole
// characters: the search, whole and in pieces, finds what the literal rule finds.
TEST_F(Gb18030Page, SearchAgreesWithTheLiteralRule) {
  const std::string parts[] = {"0", "a", "\x81\x30\x81\x30", "\x81\x30", "\x81", "\xD6\xD0", "\xA1\x81",
                               "\x30\x81", std::string(1, '\0'), "\x95\x32\x82\x36"};
  const std::string needles[] = {"0", "00", "\x81\x30\x81\x30", "0\x81\x30\x81\x30", "\xD6\xD0",
                                 "\x81\x30\x81\x30\x81\x30\x81\x30", "a\xD6\xD0"};
  std::mt19937 random(18030);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const std::size_t count = random() % 40;
    for (std::size_t i = 0; i < count; ++i) text += parts[random() % (round % 3 == 0 ? 10 : 8)];
    const std::string& search = needles[random() % 7];
    const std::string expected = LiteralReplace(text, search, "#");
    ASSERT_EQ(ToHex(ReplaceAll(Gb18030().LeadBytes(), text, search, "#")), ToHex(expected))
        << ToHex(text) << " / " << ToHex(search);
    const std::string cuts = {static_cast<char>(1 + random() % 9), static_cast<char>(1 + random() % 9)};
    const auto streamed = testing::StreamedReplace(Gb18030(), text, TextEncoding::CodePage, search, "#", cuts);
    ASSERT_TRUE(streamed.has_value());
    ASSERT_EQ(ToHex(*streamed), ToHex(expected)) << ToHex(text) << " / " << ToHex(search);
  }
}

// A long run of four-byte characters with a digit every few bytes: every
// cut of the pieces gives the whole-text result, and no occurrence inside.
TEST_F(Gb18030Page, SearchInLongRunsMatchesTheWholeText) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += i % 7 == 0 ? std::string("0") : FourBytes(static_cast<std::uint32_t>(i * 13));
  std::string expected;
  for (int i = 0; i < 3000; ++i) expected += i % 7 == 0 ? std::string("#") : FourBytes(static_cast<std::uint32_t>(i * 13));
  EXPECT_EQ(ReplaceAll(Gb18030().LeadBytes(), text, "0", "#"), expected);
  for (const std::string cuts : {"\x01", "\x03\x05", "\xFF\x07"}) {
    EXPECT_EQ(testing::StreamedReplace(Gb18030(), text, TextEncoding::CodePage, "0", "#", cuts), expected);
  }
}

}  // namespace
}  // namespace quennow
