/*
 * Checks the conversion between a code page's bytes and UTF-8 in both directions. Tables of fixed
 * cases pin the edge cases for the GBK page, and random texts for both pages are compared with
 * what ICU gives. ICU works in UTF-16, so Utf8OfUnits brings its units to the UTF-8 form used
 * here, in which a surrogate is written on its own. Most comparisons go through ToHex, so that a
 * mismatch shows the bytes.
 */
#include "AnsiConversion.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <random>

#include "Failure.h"
#include "CodePages.h"
#include "TempDir.h"
#include "Utf8Form.h"

namespace quennow {
namespace {

using testing::Hex;
using testing::ToHex;

using testing::Gbk;
using testing::Latin;

// ICU converting a whole text at once, with its own substitution; the tables
// must give exactly this for every input.
std::u16string IcuDecode(const AnsiCodePage& page, const std::string& bytes) {
  UErrorCode error = U_ZERO_ERROR;
  UConverter* c = ucnv_open(page.ConverterName().c_str(), &error);
  // Two units for each byte and four more are plenty for pages whose characters take one or two
  // bytes, so n stays within the buffer and the resize below only cuts it.
  std::u16string units(bytes.size() * 2 + 4, u'\0');
  const int32_t n = ucnv_toUChars(c, reinterpret_cast<UChar*>(units.data()), static_cast<int32_t>(units.size()),
                                  bytes.data(), static_cast<int32_t>(bytes.size()), &error);
  ucnv_close(c);
  units.resize(static_cast<std::size_t>(n));
  return units;
}

// "?" for every character the page lacks, default-ignorable ones included.
void QuestionMark(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t, UChar32,
                  UConverterCallbackReason reason, UErrorCode* error) {
  // The reasons above UCNV_IRREGULAR are reset, close and clone notices, not characters; a "?"
  // written for them would add output that no input stands for.
  if (reason > UCNV_IRREGULAR) return;
  *error = U_ZERO_ERROR;
  // ICU functions do nothing when the error passed in is already a failure, so it has to be
  // cleared before this write.
  ucnv_cbFromUWriteBytes(args, "?", 1, 0, error);
}

// Works like IcuDecode the other way round, but with QuestionMark set first: ICU's own callback
// would drop default-ignorable characters without a trace.
std::string IcuEncode(const AnsiCodePage& page, const std::u16string& units) {
  UErrorCode error = U_ZERO_ERROR;
  UConverter* c = ucnv_open(page.ConverterName().c_str(), &error);
  ucnv_setFromUCallBack(c, QuestionMark, nullptr, nullptr, nullptr, &error);
  std::string bytes(units.size() * 4 + 4, '\0');
  const int32_t n = ucnv_fromUChars(c, bytes.data(), static_cast<int32_t>(bytes.size()),
                                    reinterpret_cast<const UChar*>(units.data()),
                                    static_cast<int32_t>(units.size()), &error);
  ucnv_close(c);
  bytes.resize(static_cast<std::size_t>(n));
  return bytes;
}

// Each unit is encoded by itself, without looking at its neighbour, so a surrogate pair gives two
// sequences of three bytes; three is also the most a unit can need, hence the buffer's size.
std::string Utf8OfUnits(const std::u16string& units) {
  std::string out;
  char buffer[3];
  for (char16_t u : units) out.append(buffer, static_cast<std::size_t>(EncodeUnitUtf8(u, buffer)));
  return out;
}

struct ConversionCase {
  const char* name;
  std::string input;
  std::string expected;
};

class AnsiToUtf8Cases : public ::testing::TestWithParam<ConversionCase> {};
TEST_P(AnsiToUtf8Cases, Gbk) {
  EXPECT_EQ(ToHex(AnsiTextToUtf8(Gbk(), GetParam().input)), ToHex(GetParam().expected));
}
INSTANTIATE_TEST_SUITE_P(
    AnsiConversion, AnsiToUtf8Cases,
    ::testing::Values(ConversionCase{"Empty", "", ""}, ConversionCase{"NulPassesThrough", Hex("61 00 62"), Hex("61 00 62")},
                      ConversionCase{"ZhongWen", Hex("D6 D0 CE C4"), Hex("E4 B8 AD E6 96 87")},
                      ConversionCase{"LatinInGbk", Hex("A8 A6"), Hex("C3 A9")},
                      ConversionCase{"EuroSingleByte", Hex("80"), Hex("E2 82 AC")},
                      ConversionCase{"LoneLeadAtEnd", Hex("61 D6"), Hex("61 EF BF BD")},
                      ConversionCase{"LeadBeforeNonTrailKeepsTheByte", Hex("81 30"), Hex("EF BF BD 30")}),
    [](const auto& info) { return std::string(info.param.name); });

class Utf8ToAnsiCases : public ::testing::TestWithParam<ConversionCase> {};
TEST_P(Utf8ToAnsiCases, Gbk) {
  EXPECT_EQ(ToHex(Utf8TextToAnsi(Gbk(), GetParam().input)), ToHex(GetParam().expected));
}
// An empty result is expected for text that ends inside a character, has a wrong further byte or
// holds a four-byte sequence, even after good text. Overlong forms are taken by their bits: C1 81
// is 1 * 64 + 1 = 0x41. The two halves of a surrogate pair count as one missing character and give
// one "?".
INSTANTIATE_TEST_SUITE_P(
    AnsiConversion, Utf8ToAnsiCases,
    ::testing::Values(ConversionCase{"Empty", "", ""}, ConversionCase{"NulPassesThrough", Hex("61 00 62"), Hex("61 00 62")},
                      ConversionCase{"ZhongWen", Hex("E4 B8 AD E6 96 87"), Hex("D6 D0 CE C4")},
                      ConversionCase{"EndsInsideCharacter", Hex("61 E4 B8"), ""},
                      ConversionCase{"FurtherByteOutOfRange", Hex("E4 41 42"), ""},
                      ConversionCase{"MalformedAfterGoodText", "abcdefgh" + Hex("C3"), ""},
                      ConversionCase{"FourByteSequence", Hex("61 F0 9F 98 80 62"), ""},
                      ConversionCase{"OverlongNul", Hex("C0 80"), Hex("00")},
                      ConversionCase{"OverlongA", Hex("C1 81"), Hex("41")},
                      ConversionCase{"ContinuationAsFirstByte", Hex("80 80"), Hex("00")},
                      ConversionCase{"CharacterNotInPageIsQuestionMark", Hex("E0 B8 81"), "?"},
                      ConversionCase{"LoneSurrogateIsQuestionMark", Hex("ED A0 80 41"), "?A"},
                      ConversionCase{"SurrogatePairIsOneQuestionMark", Hex("ED A0 BD ED B8 80"), "?"},
                      ConversionCase{"InvisibleCharacterIsNotDropped", Hex("E2 81 A2"), "?"}),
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
  // 0x7FF is the last value that fits in two bytes (5 + 6 bits), 0x800 the first that needs three.
  char buffer[3];
  ASSERT_EQ(EncodeUnitUtf8(0x7FF, buffer), 2);
  ASSERT_EQ(EncodeUnitUtf8(0x800, buffer), 3);
}

// Random bytes, garbage included, must decode exactly as ICU decodes the
// whole text: the tables may not change a single unit.
TEST(AnsiConversion, TablesAgreeWithConverterOnRandomBytes) {
  // The fixed seed draws the same texts on each run, and the message prints the input, so a
  // mismatch can be replayed.
  std::mt19937 rng(42);
  for (const AnsiCodePage* page : {&Gbk(), &Latin()}) {
    for (int i = 0; i < 3000; ++i) {
      std::string bytes(rng() % 64, '\0');
      // About a third of the bytes are ASCII, so lead bytes often meet a byte that cannot follow
      // them; lengths run from 0 to 63.
      for (char& c : bytes) c = static_cast<char>(rng() % 3 == 0 ? rng() % 0x80 : 0x80 + rng() % 0x80);
      ASSERT_EQ(ToHex(AnsiTextToUtf8(*page, bytes)), ToHex(Utf8OfUnits(IcuDecode(*page, bytes))))
          << page->Number() << ": " << ToHex(bytes);
    }
  }
}

// A text with room to grow (as files are read) is converted in its own
// buffer, falling back to a new one where single bytes that become three
// catch up with the reading. Both ways must give exactly ICU's decoding.
ByteText WithRoom(const std::string& bytes) {
  // The capacity is reserved for the UTF-8 result while the size stays that of the input; assign
  // keeps the larger buffer.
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
        const unsigned kind = rng() % 4;
        // A quarter ASCII, a quarter 0x80 and half 0x81 to 0xFF, so growing and unchanged
        // stretches alternate.
        c = static_cast<char>(kind == 0 ? rng() % 0x80 : kind == 1 ? 0x80 : 0x81 + rng() % 0x7F);
      }
      // One text in ten starts with up to 299 euro signs, which need 897 bytes in UTF-8, so that
      // writing gains on reading from the start.
      if (i % 10 == 0) bytes = expanding.substr(0, rng() % 300) + bytes;
      const std::string expected = ToHex(Utf8OfUnits(IcuDecode(*page, bytes)));
      ASSERT_EQ(ToHex(AnsiTextToUtf8(*page, WithRoom(bytes))), expected) << page->Number() << ": " << ToHex(bytes);
    }
  }
}

TEST(AnsiConversion, EncodingAgreesWithConverterOnRandomUnits) {
  std::mt19937 rng(43);
  for (const AnsiCodePage* page : {&Gbk(), &Latin()}) {
    for (int i = 0; i < 3000; ++i) {
      std::u16string units(rng() % 24, u'\0');
      for (char16_t& u : units) {
        const unsigned kind = rng() % 4;
        // A quarter of the units come from D800 to DFFF, which makes lone halves, pairs and halves
        // in the wrong order common.
        u = static_cast<char16_t>(kind == 0 ? rng() % 0x80 : kind == 1 ? 0xD800 + rng() % 0x800 : rng() % 0x10000);
      }
      // Utf8OfUnits writes a pair as two sequences while ICU sees one character, so this also
      // checks that the converter joins them again.
      ASSERT_EQ(ToHex(Utf8TextToAnsi(*page, Utf8OfUnits(units))), ToHex(IcuEncode(*page, units)))
          << page->Number();
    }
  }
}

TEST(AnsiConversion, OrdinaryChineseRoundTrips) {
  const std::string gbk = Hex("CE D2 C3 C7 D6 D0 CE C4 A3 AC 41 0D 0A B5 DA B6 FE D0 D0");
  EXPECT_EQ(ToHex(Utf8TextToAnsi(Gbk(), AnsiTextToUtf8(Gbk(), gbk))), ToHex(gbk));
}

// The answer has to agree with Utf8TextToAnsi: true for forms it converts, the overlong C0 80
// included, and false for those where the table above expects an empty result.
TEST(AnsiConversion, IsConvertibleUtf8MatchesWholeOrEmptyRule) {
  EXPECT_TRUE(IsConvertibleUtf8(Hex("E4 B8 AD")));
  EXPECT_TRUE(IsConvertibleUtf8(Hex("C0 80")));
  EXPECT_FALSE(IsConvertibleUtf8(Hex("E4 B8")));
  EXPECT_FALSE(IsConvertibleUtf8(Hex("F0 9F 98 80")));
}

}  // namespace
}  // namespace quennow
