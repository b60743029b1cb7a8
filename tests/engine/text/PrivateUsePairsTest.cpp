// The two-byte codes that code page 936 reads as private-use characters and
// GB18030 as characters of their own: refused under 936 (the run then points
// to GB18030), read and written as GB18030's 2022 table says under 54936,
// and that table compared with the C library's GB18030, which follows it.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "AnsiConversion.h"
#include "CodePages.h"
#include "ConversionRefusal.h"
#include "FourByteForm.h"
#include "PieceCuts.h"
#include "PrivateUsePairs.h"
#include "ReferenceConverter.h"
#include "TempDir.h"
#include "Wtf8.h"

#ifdef __GLIBC__
#include <iconv.h>

#include <cstring>
#endif

namespace quennow {
namespace {

using testing::Gb18030;
using testing::Gbk;
using testing::ToHex;

struct GbkRefusalCase {
  const char* name;
  std::string bytes;  // GB18030 text, as written by the C library's iconv
  const char* message;
};

void PrintTo(const GbkRefusalCase& c, std::ostream* os) { *os << c.name; }

class Gb18030TextUnderGbk : public ::testing::TestWithParam<GbkRefusalCase> {};

// Read under 936 these texts would come out with private-use characters
// where GB18030 has letters, radicals and punctuation: refused, whole and
// in pieces, naming the character GB18030 reads.
TEST_P(Gb18030TextUnderGbk, IsRefusedNamingTheGb18030Character) {
  const GbkRefusalCase& c = GetParam();
  try {
    AnsiTextToUtf8(Gbk(), c.bytes);
    ADD_FAILURE() << "not refused";
  } catch (const ConversionRefused& refused) {
    EXPECT_EQ(std::string(refused.what()), c.message);
  }
  for (const std::string cuts : {"\x01", "\x03\x05"}) {
    EXPECT_EQ(testing::StreamedConvert(Gbk(), c.bytes, TextEncoding::CodePage, false, cuts),
              "refused: " + std::string(c.message))
        << ToHex(cuts);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Gb18030TextUnderGbk,
    ::testing::Values(
        // 呣（ḿ）表示疑问。
        GbkRefusalCase{"PinyinM", "\x85\xde\xa3\xa8\xa8\xbc\xa3\xa9\xb1\xed\xca\xbe\xd2\xc9\xce\xca\xa1\xa3",
                       "bytes A8 BC at line 1, column 3 are U+1E3F \"\xE1\xB8\xBF\" in GB18030 and a private-use "
                       "character in code page 936"},
        // 嗯（ǹ）表示应答。
        GbkRefusalCase{"PinyinN", "\xe0\xc5\xa3\xa8\xa8\xbf\xa3\xa9\xb1\xed\xca\xbe\xd3\xa6\xb4\xf0\xa1\xa3",
                       "bytes A8 BF at line 1, column 3 are U+01F9 \"\xC7\xB9\" in GB18030 and a private-use "
                       "character in code page 936"},
        // 部首：⺁（厂字旁）, on a second line
        GbkRefusalCase{"Radical", "x\r\n\xb2\xbf\xca\xd7\xa3\xba\xfe\x50\xa3\xa8\xb3\xa7\xd7\xd6\xc5\xd4\xa3\xa9",
                       "bytes FE 50 at line 2, column 4 are U+2E81 \"\xE2\xBA\x81\" in GB18030 and a private-use "
                       "character in code page 936"},
        // 偏旁“𠂇”在“左”字里。: beyond U+FFFF since GB18030's revision of 2022
        GbkRefusalCase{"RadicalBeyondThePlane",
                       "\xc6\xab\xc5\xd4\xa1\xb0\xfe\x51\xa1\xb1\xd4\xda\xa1\xb0\xd7\xf3\xa1\xb1\xd7\xd6\xc0\xef\xa1\xa3",
                       "bytes FE 51 at line 1, column 4 are U+20087 \"\xF0\xA0\x82\x87\" in GB18030 and a "
                       "private-use character in code page 936"},
        // 价格：100€ (936 has the euro sign at 80)
        GbkRefusalCase{"EuroOfGb18030", "\xbc\xdb\xb8\xf1\xa3\xba\x31\x30\x30\xa2\xe3",
                       "bytes A2 E3 at line 1, column 7 are U+20AC \"\xE2\x82\xAC\" in GB18030 and a private-use "
                       "character in code page 936"},
        // ，︐: vertical punctuation
        GbkRefusalCase{"VerticalComma", "\xa3\xac\xa6\xd9",
                       "bytes A6 D9 at line 1, column 2 are U+FE10 \"\xEF\xB8\x90\" in GB18030 and a private-use "
                       "character in code page 936"}),
    [](const ::testing::TestParamInfo<GbkRefusalCase>& info) { return std::string(info.param.name); });

// The user-defined areas, where both tables keep private-use characters (a
// user's own made characters), convert under 936 as ever, both ways.
TEST(CodePage936, UserDefinedAreasStillConvert) {
  const std::pair<std::string, std::string> cases[] = {
      {"\xAA\xA1", "\xEE\x80\x80"},  // U+E000, first of AA A1 .. AF FE
      {"\xF8\xA1", "\xEE\x88\xB4"},  // U+E234, first of F8 A1 .. FE FE
      {"\xA1\x40", "\xEE\x93\x86"},  // U+E4C6, first of A1 40 .. A7 A0
      {"\xFE\xFE", "\xEE\x93\x85"},  // U+E4C5, last of F8 A1 .. FE FE
  };
  for (const auto& [gbk, utf8] : cases) {
    EXPECT_EQ(ToHex(AnsiTextToUtf8(Gbk(), "\xD6\xD0" + gbk)), ToHex("\xE4\xB8\xAD" + utf8));
    EXPECT_EQ(ToHex(Utf8TextToAnsi(Gbk(), "\xE4\xB8\xAD" + utf8)), ToHex("\xD6\xD0" + gbk));
  }
}

#ifdef __GLIBC__

bool IsPrivateUse(char32_t c) { return c >= 0xE000 && c <= 0xF8FF; }

// The C library's GB18030 (glibc follows the 2022 table): the code point of
// exactly these bytes, or nothing when they are no one character.
class CLibraryGb18030 {
 public:
  CLibraryGb18030() : toUtf32_(iconv_open("UTF-32LE", "GB18030")), fromUtf32_(iconv_open("GB18030", "UTF-32LE")) {}
  ~CLibraryGb18030() {
    if (toUtf32_ != kNone) iconv_close(toUtf32_);
    if (fromUtf32_ != kNone) iconv_close(fromUtf32_);
  }
  CLibraryGb18030(const CLibraryGb18030&) = delete;
  CLibraryGb18030& operator=(const CLibraryGb18030&) = delete;

  bool Open() const { return toUtf32_ != kNone && fromUtf32_ != kNone; }

  std::optional<char32_t> Decode(const std::string& bytes) const {
    std::string out = Convert(toUtf32_, bytes);
    if (out.size() != 4) return std::nullopt;
    char32_t c = 0;
    std::memcpy(&c, out.data(), 4);
    return c;
  }

  std::optional<std::string> Encode(char32_t c) const {
    const std::string in(reinterpret_cast<const char*>(&c), 4);
    std::string out = Convert(fromUtf32_, in);
    if (out.empty()) return std::nullopt;
    return out;
  }

 private:
  static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

  // The whole of `in` converted, or nothing where any of it is refused.
  static std::string Convert(iconv_t cd, const std::string& in) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string source = in;
    char out[16];
    char* inPtr = source.data();
    std::size_t inLeft = source.size();
    char* outPtr = out;
    std::size_t outLeft = sizeof out;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return {};
    if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return {};
    return std::string(out, static_cast<std::size_t>(outPtr - out));
  }

  iconv_t toUtf32_;
  iconv_t fromUtf32_;
};

std::string Utf8Of(char32_t c) {
  std::string utf8;
  AppendUtf8(utf8, c);
  return utf8;
}

std::string FourBytes(std::uint32_t number) {
  char form[4];
  FourByteFormOf(number, form);
  return std::string(form, 4);
}

// The program's conversion of `bytes` to UTF-8, or "refused".
std::string Read(const AnsiCodePage& page, const std::string& bytes) {
  try {
    return ToHex(AnsiTextToUtf8(page, bytes));
  } catch (const ConversionRefused&) {
    return "refused";
  }
}

std::string Written(const AnsiCodePage& page, const std::string& utf8) {
  try {
    return ToHex(Utf8TextToAnsi(page, utf8));
  } catch (const ConversionRefused&) {
    return "refused";
  }
}

// Every pair that 936 reads as a private-use character where the C
// library's GB18030 reads another is in the table with both readings, and
// no other pair is; an entry is `moved` where the system's GB18030 (ICU,
// which follows 2005) still gave the private-use character.
TEST(PrivateUsePairs, AreExactlyWhere936AndTheCLibrarysGb18030Differ) {
  const CLibraryGb18030 glibc;
  ASSERT_TRUE(glibc.Open());
  int found = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
      const auto gbk = testing::SystemDecode(Gbk(), pair);
      const auto gb18030 = glibc.Decode(pair);
      const bool differs = gbk && gbk->size() == 1 && IsPrivateUse((*gbk)[0]) && gb18030 && !IsPrivateUse(*gb18030);
      const PrivateUsePair* entry = FindPrivateUsePair(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
      ASSERT_EQ(entry != nullptr, differs) << ToHex(pair);
      if (entry == nullptr) continue;
      ++found;
      EXPECT_EQ(entry->character, *gb18030) << ToHex(pair);
      EXPECT_EQ(entry->privateUse, (*gbk)[0]) << ToHex(pair);
      if (!testing::HasGb18030()) continue;
      const auto system = testing::SystemDecode(Gb18030(), pair);
      EXPECT_EQ(entry->moved, system && *system == std::u16string(1, entry->privateUse)) << ToHex(pair);
      if (entry->fourByteForm != 0) {
        EXPECT_EQ(testing::SystemDecode(Gb18030(), FourBytes(entry->fourByteForm)),
                  std::u16string(1, static_cast<char16_t>(entry->character)))
            << ToHex(pair);
      }
    }
  }
  EXPECT_EQ(found, static_cast<int>(PrivateUsePairs().size()));
}

class Gb18030AsTheCLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HasGb18030()) GTEST_SKIP() << testing::kNoGb18030;
    ASSERT_TRUE(glibc_.Open());
  }
  const CLibraryGb18030 glibc_;
};

// Every two-byte code reads as the C library reads it (or both refuse it).
TEST_F(Gb18030AsTheCLibrary, ReadsEveryTwoByteCode) {
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
      const auto c = glibc_.Decode(pair);
      ASSERT_EQ(Read(Gb18030(), pair), c ? ToHex(Utf8Of(*c)) : "refused") << ToHex(pair);
    }
  }
}

// The four-byte forms of the plane read as the C library reads them, but
// for the forms the 2005 table gave the characters that moved to two bytes:
// the C library refuses those, the program reads them as those characters.
// A 2005 form beyond the plane (95 32 90 31, U+20087) reads the same on both.
TEST_F(Gb18030AsTheCLibrary, ReadsEveryFourByteFormOfThePlaneAndTheMovedOnes) {
  std::map<std::uint32_t, char32_t> earlierForms;
  for (const PrivateUsePair& p : PrivateUsePairs()) {
    if (p.fourByteForm != 0) earlierForms[p.fourByteForm] = p.character;
  }
  ASSERT_EQ(earlierForms.size(), 18u);
  for (std::uint32_t number = 0; number < kFourByteBmpCount; ++number) {
    const std::string form = FourBytes(number);
    const auto earlier = earlierForms.find(number);
    if (earlier != earlierForms.end()) {
      EXPECT_FALSE(glibc_.Decode(form).has_value()) << ToHex(form);
      EXPECT_EQ(Read(Gb18030(), form), ToHex(Utf8Of(earlier->second))) << ToHex(form);
      continue;
    }
    const auto c = glibc_.Decode(form);
    ASSERT_EQ(Read(Gb18030(), form), c ? ToHex(Utf8Of(*c)) : "refused") << ToHex(form);
  }
  for (const PrivateUsePair& p : PrivateUsePairs()) {
    if (p.character < 0x10000) continue;
    const std::string form = FourBytes(kFourByteSupplementaryStart + (p.character - 0x10000));
    EXPECT_EQ(glibc_.Decode(form), p.character) << ToHex(form);
    EXPECT_EQ(Read(Gb18030(), form), ToHex(Utf8Of(p.character))) << ToHex(form);
  }
}

// Every unit of the plane, and the characters beyond it that moved, are
// written as the C library writes them; the private-use units the 2005
// table gave the moved codes, which the C library refuses, are written as
// those codes.
TEST_F(Gb18030AsTheCLibrary, WritesEveryUnitOfThePlaneAndTheMovedCharacters) {
  int privateUse = 0;
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const auto bytes = glibc_.Encode(c);
    const PrivateUsePair* moved = FindMovedCharacter(c);
    if (!bytes && moved != nullptr && moved->privateUse == c) {
      ++privateUse;
      EXPECT_EQ(Written(Gb18030(), Utf8Of(c)), ToHex(std::string{static_cast<char>(moved->bytes >> 8),
                                                                  static_cast<char>(moved->bytes & 0xFF)}))
          << static_cast<unsigned>(c);
      continue;
    }
    ASSERT_EQ(Written(Gb18030(), Utf8Of(c)), bytes ? ToHex(*bytes) : "refused") << static_cast<unsigned>(c);
  }
  EXPECT_EQ(privateUse, 24);
  for (const PrivateUsePair& p : PrivateUsePairs()) {
    if (p.character < 0x10000) continue;
    const auto bytes = glibc_.Encode(p.character);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(Written(Gb18030(), Utf8Of(p.character)), ToHex(*bytes));
  }
}

#endif  // __GLIBC__

}  // namespace
}  // namespace quennow
