#include "AnsiConversion.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>

#include "ConversionRefusal.h"
#include "Failure.h"
#include "CodePages.h"
#include "ReferenceConverter.h"
#include "TempDir.h"
#include "Utf8Form.h"

namespace quennow {
namespace {

using testing::Hex;
using testing::ToHex;

using testing::Gbk;
using testing::Latin;

using testing::ReferenceDecode;
using testing::ReferenceEncode;

// The converted text in hex, or "refused: <message>".
template <typename Convert>
std::string Outcome(Convert convert) {
  try {
    return ToHex(convert());
  } catch (const ConversionRefused& e) {
    return std::string("refused: ") + e.what();
  }
}

std::string Refused(const std::string& message) { return "refused: " + message; }

std::string Utf8OfUnits(const std::u16string& units) {
  std::string out;
  char buffer[3];
  for (char16_t u : units) out.append(buffer, static_cast<std::size_t>(EncodeUnitUtf8(u, buffer)));
  return out;
}

struct ConversionCase {
  const char* name;
  std::string input;
  std::string outcome;  // the result in hex, or Refused(message)
};

class AnsiToUtf8Cases : public ::testing::TestWithParam<ConversionCase> {};
TEST_P(AnsiToUtf8Cases, Gbk) {
#ifdef _WIN32
  // Windows maps FF to U+F8F5 as ICU does, but Wine's table lacks it: where
  // the system itself refuses the byte, so does the conversion.
  if (GetParam().input == Hex("FF") && !ReferenceDecode(Gbk(), GetParam().input)) {
    EXPECT_EQ(Outcome([] { return AnsiTextToUtf8(Gbk(), GetParam().input); }),
              Refused("byte FF at line 1, column 1 is no character of code page 936"));
    return;
  }
#endif
  EXPECT_EQ(Outcome([] { return AnsiTextToUtf8(Gbk(), GetParam().input); }), GetParam().outcome);
}
INSTANTIATE_TEST_SUITE_P(
    AnsiConversion, AnsiToUtf8Cases,
    ::testing::Values(
        ConversionCase{"Empty", "", ""}, ConversionCase{"NulPassesThrough", Hex("61 00 62"), "61 00 62"},
        ConversionCase{"ZhongWen", Hex("D6 D0 CE C4"), "E4 B8 AD E6 96 87"},
        ConversionCase{"LatinInGbk", Hex("A8 A6"), "C3 A9"},
        ConversionCase{"EuroSingleByte", Hex("80"), "E2 82 AC"},
        ConversionCase{"UserDefinedAreaIsPrivateUse", Hex("AA A1"), "EE 80 80"},
        ConversionCase{"LoneLeadAtEnd", Hex("61 D6"),
                       Refused("byte D6 at line 1, column 2 is no character of code page 936")},
        ConversionCase{"LeadBeforeNonTrail", Hex("61 62 63 0A D6 D0 81 30"),
                       Refused("bytes 81 30 at line 2, column 2 are no character of code page 936")},
        ConversionCase{"LoneLeadBeforeLineFeed", Hex("61 81 0A 62"),
                       Refused("byte 81 at line 1, column 2 is no character of code page 936")},
        ConversionCase{"FFIsPrivateUseInThisTable", Hex("FF"), "EF A3 B5"}),
    [](const auto& info) { return std::string(info.param.name); });

class Utf8ToAnsiCases : public ::testing::TestWithParam<ConversionCase> {};
TEST_P(Utf8ToAnsiCases, Gbk) {
  EXPECT_EQ(Outcome([] { return Utf8TextToAnsi(Gbk(), GetParam().input); }), GetParam().outcome);
}
INSTANTIATE_TEST_SUITE_P(
    AnsiConversion, Utf8ToAnsiCases,
    ::testing::Values(
        ConversionCase{"Empty", "", ""}, ConversionCase{"NulPassesThrough", Hex("61 00 62"), "61 00 62"},
        ConversionCase{"ZhongWen", Hex("E4 B8 AD E6 96 87"), "D6 D0 CE C4"},
        ConversionCase{"EndsInsideCharacter", Hex("61 E4 B8"),
                       Refused("bytes E4 B8 at line 1, column 2 are no UTF-8 character")},
        ConversionCase{"FurtherByteOutOfRange", Hex("E4 41 42"),
                       Refused("byte E4 at line 1, column 1 is no UTF-8 character")},
        ConversionCase{"MalformedAfterGoodText", "ab\ncdefgh" + Hex("C3"),
                       Refused("byte C3 at line 2, column 7 is no UTF-8 character")},
        ConversionCase{"FourByteCharacterIsNamed", Hex("E4 B8 AD 0A 61 F0 9F 98 80 62"),
                       Refused("U+1F600 \"\xF0\x9F\x98\x80\" at line 2, column 2 has no form in it")},
        ConversionCase{"FourByteLeadWithoutItsBytes", Hex("61 F5 80 80 80"),
                       Refused("bytes F5 80 80 80 at line 1, column 2 are no UTF-8 character")},
        // Only strict UTF-8 converts: overlong forms, surrogate halves, lone
        // continuation bytes and forms above U+10FFFF are refused, never
        // read as the characters a lenient decoder would make of them.
        ConversionCase{"OverlongSlash", Hex("61 C0 AF"), Refused("bytes C0 AF at line 1, column 2 are no UTF-8 character")},
        ConversionCase{"OverlongNul", Hex("C0 80"), Refused("bytes C0 80 at line 1, column 1 are no UTF-8 character")},
        ConversionCase{"OverlongDel", Hex("C1 BF"), Refused("bytes C1 BF at line 1, column 1 are no UTF-8 character")},
        ConversionCase{"OverlongThreeByteSlash", Hex("E0 80 AF"),
                       Refused("bytes E0 80 AF at line 1, column 1 are no UTF-8 character")},
        ConversionCase{"OverlongThreeByteNul", Hex("E0 80 80"),
                       Refused("bytes E0 80 80 at line 1, column 1 are no UTF-8 character")},
        ConversionCase{"OverlongFourByte", Hex("F0 80 80 AF"),
                       Refused("bytes F0 80 80 AF at line 1, column 1 are no UTF-8 character")},
        ConversionCase{"AboveLastCodePoint", Hex("F4 90 80 80"),
                       Refused("bytes F4 90 80 80 at line 1, column 1 are no UTF-8 character")},
        ConversionCase{"LoneContinuationBytes", Hex("61 80 80"),
                       Refused("byte 80 at line 1, column 2 is no UTF-8 character")},
        ConversionCase{"EuroSign", Hex("E2 82 AC"), "80"},
        ConversionCase{"PrivateUseToUserDefinedArea", Hex("EE 80 80"), "AA A1"},
        ConversionCase{"CharacterNotInPage", "ab\n" + Hex("E4 B8 AD E0 B8 81"),
                       Refused("U+0E01 \"\xE0\xB8\x81\" at line 2, column 2 has no form in it")},
        ConversionCase{"YenHasNoExactForm", Hex("C2 A5"),
                       Refused("U+00A5 \"\xC2\xA5\" at line 1, column 1 has no form in it")},
        ConversionCase{"LoneSurrogate", Hex("41 ED A0 80 41"), Refused("U+D800 at line 1, column 2 is a surrogate half")},
        ConversionCase{"SurrogatePairIsNoUtf8", Hex("ED A0 BD ED B8 80"),
                       Refused("U+D83D at line 1, column 1 is a surrogate half")},
        // Invisible and direction-changing characters are named, never shown.
        ConversionCase{"InvisibleCharacterIsNotDropped", Hex("E2 81 A2"),
                       Refused("U+2062 at line 1, column 1 has no form in it")},
        ConversionCase{"DirectionOverrideIsNamedOnly", Hex("61 E2 80 AE"),
                       Refused("U+202E at line 1, column 2 has no form in it")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnsiConversion, AsciiMapsToItselfBothWays) {
  std::string ascii;
  for (int b = 0; b < 0x80; ++b) ascii += static_cast<char>(b);
  for (const AnsiCodePage* page : {&Gbk(), &Latin()}) {
    EXPECT_EQ(AnsiTextToUtf8(*page, ascii), ascii);
    EXPECT_EQ(Utf8TextToAnsi(*page, ascii), ascii);
  }
}

TEST(AnsiConversion, SurrogatesGetTheirOwnThreeByteForms) {
  // GB18030-only characters are not in this table, but a UTF-16 pair from the
  // converter must never become one four-byte sequence.
  EXPECT_EQ(ToHex(Utf8OfUnits(u"\xD83D\xDE00")), "ED A0 BD ED B8 80");
  char buffer[3];
  ASSERT_EQ(EncodeUnitUtf8(0x7FF, buffer), 2);
  ASSERT_EQ(EncodeUnitUtf8(0x800, buffer), 3);
}

// What the exact conversion must give: the system converter's decoding of the whole text, or
// a refusal where the system converter finds something that is no character.
std::string ExpectedDecoding(const AnsiCodePage& page, const std::string& bytes) {
  const std::optional<std::u16string> units = ReferenceDecode(page, bytes);
  return units ? ToHex(Utf8OfUnits(*units)) : "refused";
}

std::string ActualDecoding(const AnsiCodePage& page, ByteText text) {
  const std::string outcome = Outcome([&] { return AnsiTextToUtf8(page, std::move(text)); });
  return outcome.starts_with("refused") ? "refused" : outcome;
}

// Random bytes, garbage included: the tables may not change a single unit,
// and may refuse only what the system converter finds no character.
TEST(AnsiConversion, TablesAgreeWithConverterOnRandomBytes) {
  std::mt19937 rng(42);
  int refused = 0;
  for (const AnsiCodePage* page : {&Gbk(), &Latin()}) {
    for (int i = 0; i < 3000; ++i) {
      std::string bytes(rng() % 64, '\0');
      for (char& c : bytes) c = static_cast<char>(rng() % 3 == 0 ? rng() % 0x80 : 0x80 + rng() % 0x80);
      const std::string expected = ExpectedDecoding(*page, bytes);
      refused += expected == "refused";
      ASSERT_EQ(ActualDecoding(*page, bytes), expected) << page->Number() << ": " << ToHex(bytes);
    }
  }
  EXPECT_GT(refused, 100);  // the garbage did reach the refusals
}

// A text with room to grow (as files are read) is converted in its own
// buffer, falling back to a new one where single bytes that become three
// catch up with the reading. Both ways must give exactly the system converter's decoding.
ByteText WithRoom(const std::string& bytes) {
  ByteText text;
  text.reserve(Utf8Room(bytes.size()));
  text.assign(bytes);
  return text;
}

TEST(AnsiConversion, ConversionInItsOwnRoomAgreesWithConverter) {
  std::mt19937 rng(44);
  // 0x80 is the euro sign in 936 and 1252: one byte, three in UTF-8.
  const std::string expanding(300, '\x80');
  for (const AnsiCodePage* page : {&Gbk(), &Latin()}) {
    for (int i = 0; i < 3000; ++i) {
      std::string bytes(rng() % 200, '\0');
      for (char& c : bytes) {
        const unsigned kind = rng() % 8;
        // Mostly characters; now and then a byte that may be none.
        c = static_cast<char>(kind < 3 ? rng() % 0x80 : kind < 5 ? 0x80 : kind < 7 ? 0xB0 + rng() % 0x40 : rng() % 256);
      }
      if (i % 10 == 0) bytes = expanding.substr(0, rng() % 300) + bytes;
      ASSERT_EQ(ActualDecoding(*page, WithRoom(bytes)), ExpectedDecoding(*page, bytes))
          << page->Number() << ": " << ToHex(bytes);
    }
  }
}

// A refusal in the text's own room names the same place as one in a new text,
// also where the reading was handed over to a new text before it.
TEST(AnsiConversion, RefusalInItsOwnRoomNamesTheSamePlace) {
  const std::string text = std::string(40, '\x80') + "\n" + std::string(10, '\x80') + Hex("D6");
  const std::string message = Refused("byte D6 at line 2, column 11 is no character of code page 936");
  EXPECT_EQ(Outcome([&] { return AnsiTextToUtf8(Gbk(), text); }), message);
  EXPECT_EQ(Outcome([&] { return AnsiTextToUtf8(Gbk(), WithRoom(text)); }), message);
  EXPECT_EQ(Outcome([&] { return AnsiTextToUtf8(Gbk(), WithRoom(Hex("D6 D0 0A 81 30"))); }),
            Refused("bytes 81 30 at line 2, column 1 are no character of code page 936"));
}

TEST(AnsiConversion, EncodingAgreesWithConverterOnRandomUnits) {
  std::mt19937 rng(43);
  for (const AnsiCodePage* page : {&Gbk(), &Latin()}) {
    for (int i = 0; i < 3000; ++i) {
      std::u16string units(rng() % 24, u'\0');
      for (char16_t& u : units) {
        const unsigned kind = rng() % 4;
        u = static_cast<char16_t>(kind == 0 ? rng() % 0x80 : kind == 1 ? 0xD800 + rng() % 0x800 : rng() % 0x10000);
      }
      const std::optional<std::string> expected = ReferenceEncode(*page, units);
      const std::string outcome = Outcome([&] { return Utf8TextToAnsi(*page, Utf8OfUnits(units)); });
      ASSERT_EQ(outcome.starts_with("refused") ? "refused" : outcome, expected ? ToHex(*expected) : "refused")
          << page->Number();
    }
  }
}

TEST(AnsiConversion, OrdinaryChineseRoundTrips) {
  const std::string gbk = Hex("CE D2 C3 C7 D6 D0 CE C4 A3 AC 41 0D 0A B5 DA B6 FE D0 D0");
  EXPECT_EQ(ToHex(Utf8TextToAnsi(Gbk(), AnsiTextToUtf8(Gbk(), gbk))), ToHex(gbk));
}

}  // namespace
}  // namespace quennow
