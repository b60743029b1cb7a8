// Every character of code page 936 survives the trip to UTF-8 and back, and
// each direction agrees with ICU's own conversion of that character; every
// single byte and pair that is no character is refused.

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <memory>
#include <string>

#include "AnsiConversion.h"
#include "ConversionRefusal.h"
#include "CodePages.h"
#include "TempDir.h"

namespace quennow {
namespace {

using testing::Gbk;
using testing::ToHex;

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

// ICU's decoding of exactly these bytes, or nothing when they are not one
// character (a substitution, or more or fewer than one code point).
std::u16string IcuCharacter(UConverter* c, const std::string& bytes) {
  UErrorCode error = U_ZERO_ERROR;
  ucnv_resetToUnicode(c);
  UChar units[8];
  const int32_t n = ucnv_toUChars(c, units, 8, bytes.data(), static_cast<int32_t>(bytes.size()), &error);
  if (U_FAILURE(error) || n != 1) return u"";
  return std::u16string(units, units + 1);
}

std::string Utf8Of(char16_t unit) {
  UErrorCode error = U_ZERO_ERROR;
  char out[8];
  int32_t n = 0;
  u_strToUTF8(out, sizeof out, &n, reinterpret_cast<const UChar*>(&unit), 1, &error);
  return std::string(out, static_cast<std::size_t>(n));
}

TEST(CodePage936, EveryCharacterRoundTripsAndAgreesWithIcu) {
  UErrorCode error = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> icu(ucnv_open("windows-936-2000", &error));
  ASSERT_TRUE(U_SUCCESS(error));
  // Undecodable sequences must not count as characters.
  ucnv_setToUCallBack(icu.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
  int characters = 0;
  int refused = 0;
  auto check = [&](const std::string& bytes) {
    const std::u16string unit = IcuCharacter(icu.get(), bytes);
    if (unit.empty()) {
      EXPECT_THROW(AnsiTextToUtf8(Gbk(), bytes), ConversionRefused) << ToHex(bytes);
      ++refused;
      return;
    }
    ++characters;
    const ByteText utf8 = AnsiTextToUtf8(Gbk(), bytes);
    EXPECT_EQ(ToHex(utf8), ToHex(Utf8Of(unit[0]))) << ToHex(bytes);
    EXPECT_EQ(ToHex(Utf8TextToAnsi(Gbk(), utf8)), ToHex(bytes)) << ToHex(bytes);
  };
  for (int b = 0; b < 256; ++b) {
    if (!Gbk().LeadBytes().Contains(static_cast<unsigned char>(b))) check(std::string(1, static_cast<char>(b)));
  }
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0; trail < 256; ++trail) check({static_cast<char>(lead), static_cast<char>(trail)});
  }
  // 128 ASCII, the euro sign and 0xFF, and the double-byte table.
  EXPECT_GT(characters, 21000);
  EXPECT_GT(refused, 5000);  // lead bytes before 00..3F, 7F and FF, at least
}

}  // namespace
}  // namespace quennow
