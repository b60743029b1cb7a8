/*
 * Checks the conversion between UTF-16 units and bytes in both directions, including surrogates
 * that have no partner. A table of pairs is encoded, decoded again and compared with its start,
 * then malformed byte strings are tried under the strict and the lenient setting of the decoder.
 */
#include "Wtf8.h"

#include <gtest/gtest.h>

#include "TempDir.h"

namespace quennow {
namespace {

using testing::ToHex;

struct Wtf8Case {
  const char* name;
  std::u16string units;
  std::string bytes;
};

const Wtf8Case kCases[] = {
    {"ascii", u"a.txt", "a.txt"},
    {"chinese", u"中文", "\xE4\xB8\xAD\xE6\x96\x87"},
    {"pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
    {"lone lead", u"a\xD83D" "b", "a\xED\xA0\xBD" "b"},
    {"lone trail at end", u"\xDE00", "\xED\xB8\x80"},
    {"trail before lead", u"\xDE00\xD83D", "\xED\xB8\x80\xED\xA0\xBD"},
    {"nul", std::u16string(1, u'\0'), std::string(1, '\0')},
};

TEST(Wtf8, EveryWideNameHasOneFormAndComesBack) {
  for (const Wtf8Case& c : kCases) {
    EXPECT_EQ(ToHex(Wtf8FromUtf16(c.units)), ToHex(c.bytes)) << c.name;
    const auto back = Utf16FromUtf8(c.bytes, LoneSurrogates::Allowed);
    // The result is dereferenced next, so an empty one must end the test here.
    ASSERT_TRUE(back) << c.name;
    EXPECT_TRUE(*back == c.units) << c.name;
  }
}

TEST(Wtf8, StrictUtf8RefusesSurrogatesAndMalformedForms) {
  const std::string bad[] = {
      "\xED\xA0\xBD",      // a surrogate code point
      "\xC0\xAF",          // overlong
      "\xE0\x80\xAF",      // overlong
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xE4\xB8",          // cut short
      "\x80",              // continuation alone
      "\xFF",
  };
  for (const std::string& bytes : bad) {
    EXPECT_FALSE(Utf16FromUtf8(bytes, LoneSurrogates::Refused)) << ToHex(bytes);
  }
  // Lenient decoding admits the surrogate D83D but still no overlong form.
  EXPECT_TRUE(Utf16FromUtf8("\xED\xA0\xBD", LoneSurrogates::Allowed));
  EXPECT_FALSE(Utf16FromUtf8("\xC0\xAF", LoneSurrogates::Allowed));
  // U+10FFFF, the last code point, still passes: less 0x10000 it is FFFFF, giving DBFF and DFFF.
  EXPECT_TRUE(Utf16FromUtf8("\xF4\x8F\xBF\xBF", LoneSurrogates::Refused) == std::u16string(u"\xDBFF\xDFFF"));
}

}  // namespace
}  // namespace quennow
