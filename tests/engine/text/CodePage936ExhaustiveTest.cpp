// Every character of code page 936 survives the trip to UTF-8 and back, and
// each direction agrees with the system converter's own conversion of that
// character (ICU on Linux, the Win32 API on Windows); every single byte and
// pair that is no character is refused. Where the two systems' tables
// differ, in the characters Windows writes as look-alikes, both refuse.

#include <gtest/gtest.h>

#include <string>

#include "AnsiConversion.h"
#include "ConversionRefusal.h"
#include "CodePages.h"
#include "ReferenceConverter.h"
#include "TempDir.h"
#include "UserText.h"
#include "Wtf8.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace quennow {
namespace {

using testing::Gbk;
using testing::ToHex;

// The converter's decoding of exactly these bytes, or nothing when they are
// not one character (a substitution, or more or fewer than one unit).
std::u16string ReferenceCharacter(const std::string& bytes) {
  const auto units = testing::ReferenceDecode(Gbk(), bytes);
  if (!units || units->size() != 1) return u"";
  return *units;
}

TEST(CodePage936, EveryCharacterRoundTripsAndAgreesWithTheSystemConverter) {
  int characters = 0;
  int refused = 0;
  auto check = [&](const std::string& bytes) {
    const std::u16string unit = ReferenceCharacter(bytes);
    if (unit.empty()) {
      EXPECT_THROW(AnsiTextToUtf8(Gbk(), bytes), ConversionRefused) << ToHex(bytes);
      ++refused;
      return;
    }
    ++characters;
    const ByteText utf8 = AnsiTextToUtf8(Gbk(), bytes);
    EXPECT_EQ(ToHex(utf8), ToHex(Wtf8FromUtf16(unit))) << ToHex(bytes);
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

// Characters GBK lacks for which Windows has a look-alike ("best fit"): its
// plain conversion writes the look-alike, which reads back as another
// character. Both systems must refuse them, in files and in typed texts.
struct BestFitCase {
  const char* utf8;
  const char* lookAlike;  // what Windows' plain conversion writes
};

const BestFitCase kBestFit[] = {
    {"\xC2\xA5", "A3 A4"},  // U+00A5 YEN SIGN -> FULLWIDTH YEN SIGN
    {"\xC2\xB2", "32"},     // U+00B2 SUPERSCRIPT TWO -> "2"
    {"\xC3\x80", "A8 A4"},  // U+00C0 A WITH GRAVE -> the small a with grave
};

TEST(CodePage936, LookAlikesAreRefusedOnEverySystem) {
  for (const BestFitCase& c : kBestFit) {
    EXPECT_THROW(Utf8TextToAnsi(Gbk(), std::string("x") + c.utf8), ConversionRefused) << c.lookAlike;
    const auto units = Utf16FromUtf8(c.utf8, LoneSurrogates::Refused);
    ASSERT_TRUE(units);
    EXPECT_THROW(EncodeUserText(Gbk(), *units, TypedField::TypedSearch), TextNotInCodePage) << c.lookAlike;
#ifdef _WIN32
    // The look-alike is real here: the refusal above is the engine's doing.
    char out[8];
    const int n = ::WideCharToMultiByte(936, 0, reinterpret_cast<const wchar_t*>(units->data()),
                                        static_cast<int>(units->size()), out, sizeof out, nullptr, nullptr);
    EXPECT_EQ(ToHex(std::string(out, static_cast<std::size_t>(n > 0 ? n : 0))), c.lookAlike);
#endif
  }
}

}  // namespace
}  // namespace quennow
