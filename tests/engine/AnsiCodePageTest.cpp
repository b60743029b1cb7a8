/*
 * Checks which Windows code pages can be opened, which bytes a page takes as the first of a pair,
 * and how UTF-16 user text becomes a page's bytes. Encoding gives either the whole text or an
 * exception that carries the character and the page number.
 */
#include "AnsiCodePage.h"

#include <gtest/gtest.h>

#include "Failure.h"
#include "UserText.h"

namespace quennow {
namespace {

TEST(AnsiCodePage, GbkLeadBytesAre81ToFE) {
  const AnsiCodePage page = AnsiCodePage::Open(936);
#ifndef _WIN32
  EXPECT_EQ(page.ConverterName(), "windows-936-2000");  // ICU's name of Microsoft's table
#endif
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(page.LeadBytes().Contains(static_cast<unsigned char>(b)), b >= 0x81 && b <= 0xFE) << b;
  }
}

TEST(AnsiCodePage, SingleBytePageHasNoLeadBytes) {
  EXPECT_TRUE(AnsiCodePage::Open(1252).LeadBytes().Empty());
}

TEST(AnsiCodePage, UnknownOrMultiBytePagesAreRefused) {
  EXPECT_THROW(AnsiCodePage::Open(4242), Failure);
  EXPECT_THROW(AnsiCodePage::Open(65001), Failure);  // UTF-8 needs more than two bytes
}

// 0xD6 starts a pair in 936 but is a whole character in 1252, so lead bytes shared between open
// pages would break one of the last two checks.
TEST(AnsiCodePage, TwoPagesLiveSideBySide) {
  const AnsiCodePage gbk = AnsiCodePage::Open(936);
  const AnsiCodePage latin = AnsiCodePage::Open(1252);
  EXPECT_EQ(gbk.Number(), 936);
  EXPECT_EQ(latin.Number(), 1252);
  EXPECT_TRUE(gbk.LeadBytes().Contains(0xD6));
  EXPECT_FALSE(latin.LeadBytes().Contains(0xD6));
}

TEST(EncodeUserText, GivesCodePageBytes) {
  const AnsiCodePage gbk = AnsiCodePage::Open(936);
  EXPECT_EQ(EncodeUserText(gbk, u"中文a"), "\xD6\xD0\xCE\xC4" "a");
  EXPECT_EQ(EncodeUserText(gbk, u""), "");
  EXPECT_EQ(EncodeUserText(gbk, u"?"), "?");
}

TEST(EncodeUserText, RefusesWhatThePageCannotHold) {
  const AnsiCodePage gbk = AnsiCodePage::Open(936);
  struct Case {
    std::u16string text;
    char32_t missing;
  };
  // U+1F600 is two UTF-16 units but must be reported as one code point, not as its halves; the
  // lone surrogate is reported as its own value.
  for (const Case& c : {Case{u"a\u0E01b", 0x0E01}, Case{u"x\U0001F600", 0x1F600}, Case{u"\xD800", 0xD800}}) {
    try {
      EncodeUserText(gbk, c.text);
      ADD_FAILURE() << "accepted U+" << std::hex << static_cast<unsigned>(c.missing);
    } catch (const TextNotInCodePage& e) {
      EXPECT_EQ(e.Character(), c.missing);
      EXPECT_EQ(e.CodePage(), 936);
    }
  }
  EXPECT_THROW(EncodeUserText(AnsiCodePage::Open(1252), u"中"), TextNotInCodePage);
}

}  // namespace
}  // namespace quennow
