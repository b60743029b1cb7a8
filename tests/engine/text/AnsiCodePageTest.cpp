/*
 * Checks how a code page is opened by number, which bytes it reports as lead bytes, and how typed
 * text is encoded into it. Text that the page cannot represent must end in an exception, whose
 * character, page number and user message are compared with a table of cases.
 */
#include "AnsiCodePage.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "Failure.h"
#include "FailureText.h"
#include "UserText.h"

namespace quennow {
namespace {

TEST(AnsiCodePage, GbkLeadBytesAre81ToFE) {
  const AnsiCodePage page = AnsiCodePage::Open(936);
#ifndef _WIN32
  EXPECT_EQ(page.ConverterName(), "windows-936-2000");  // ICU's name of Microsoft's table
#endif
  // An int counter can reach 256 and end the loop; an unsigned char would wrap to 0 after 255.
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

TEST(AnsiCodePage, TwoPagesLiveSideBySide) {
  const AnsiCodePage gbk = AnsiCodePage::Open(936);
  const AnsiCodePage latin = AnsiCodePage::Open(1252);
  EXPECT_EQ(gbk.Number(), 936);
  EXPECT_EQ(latin.Number(), 1252);
  // The same byte differs by page: D6 lies within 81 to FE, so it opens a pair in 936, but 1252
  // has no pairs.
  EXPECT_TRUE(gbk.LeadBytes().Contains(0xD6));
  EXPECT_FALSE(latin.LeadBytes().Contains(0xD6));
}

TEST(EncodeUserText, GivesCodePageBytes) {
  const AnsiCodePage gbk = AnsiCodePage::Open(936);
  // The literal is split before "a" because a hex escape would take that letter as another digit.
  EXPECT_EQ(EncodeUserText(gbk, u"中文a", TypedField::TypedSearch), "\xD6\xD0\xCE\xC4" "a");
  EXPECT_EQ(EncodeUserText(gbk, u"", TypedField::TypedSearch), "");
  // A question mark that was really typed must not be mistaken for a converter's substitute.
  EXPECT_EQ(EncodeUserText(gbk, u"?", TypedField::TypedReplacement), "?");
}

// The refusal is the one text both programs show: it names the field, the
// code page and the first character the page lacks.
struct RefusalCase {
  // Becomes part of the test's name, so it must be unique and free of spaces.
  const char* name;
  int codePage;
  TypedField field;
  std::u16string text;
  // A whole code point, not a UTF-16 unit: the pair D83D DE00 is expected as 1F600.
  char32_t missing;
  std::string message;
};

class EncodeUserTextRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(EncodeUserTextRefusals, NamesFieldCodePageAndCharacter) {
  const RefusalCase& c = GetParam();
  try {
    EncodeUserText(AnsiCodePage::Open(c.codePage), c.text, c.field);
    // Reached only when nothing was thrown.
    ADD_FAILURE() << "accepted U+" << std::hex << static_cast<unsigned>(c.missing);
  } catch (const TextNotInCodePage& e) {
    EXPECT_EQ(e.Character(), c.missing);
    EXPECT_EQ(e.CodePage(), c.codePage);
    // Must stay inside the handler, since std::current_exception() is null once it has ended.
    EXPECT_EQ(UserMessageOf(std::current_exception()), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EncodeUserText, EncodeUserTextRefusals,
    ::testing::Values(
        RefusalCase{"Thai", 936, TypedField::TypedSearch, u"a\u0E01b\u0E02", 0x0E01,
                    "原字符中含有代码页 936 无法表示的字符 U+0E01"},
        RefusalCase{"BeyondTheBmp", 936, TypedField::TypedReplacement, u"x\U0001F600", 0x1F600,
                    "替换后字符中含有代码页 936 无法表示的字符 U+1F600"},
        // A character the page would turn into no bytes at all.
        RefusalCase{"ZeroWidthSpace", 936, TypedField::TypedSearch, u"\u200B", 0x200B,
                    "原字符中含有代码页 936 无法表示的字符 U+200B"},
        RefusalCase{"LoneSurrogate", 936, TypedField::TypedReplacement, u"\xD800", 0xD800,
                    "替换后字符中含有代码页 936 无法表示的字符 U+D800"},
        RefusalCase{"ChineseInLatin", 1252, TypedField::TypedSearch, u"中", 0x4E2D,
                    "原字符中含有代码页 1252 无法表示的字符 U+4E2D"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quennow
