// The tables built into the program are the ones the system's converter
// gives, entry for entry; a damaged image is not taken.

#include <gtest/gtest.h>

#include <string>

#include "AnsiCodePage.h"
#include "ByteText.h"
#include "TableImage.h"

namespace quennow {
namespace {

#ifndef _WIN32
TEST(BuiltInTables, AreTheConvertersOwnOnEveryEntry) {
  for (const int number : {kGbkCodePage, kGb18030CodePage, kBig5CodePage}) {
    const AnsiCodePage builtIn = AnsiCodePage::Open(number);
    ASSERT_TRUE(builtIn.BuiltIn()) << number;
    const AnsiCodePage fromConverter = AnsiCodePage::OpenFromConverter(number);
    ASSERT_FALSE(fromConverter.BuiltIn()) << number;
    EXPECT_EQ(builtIn.ConverterName(), fromConverter.ConverterName());
    // The image holds every table whole: equal images, equal tables.
    EXPECT_TRUE(TableImageOf(builtIn.Tables()) == TableImageOf(fromConverter.Tables())) << number;
  }
  EXPECT_FALSE(AnsiCodePage::Open(1252).BuiltIn());
}

// A user's text is turned into the page's bytes by the built-in tables as
// the converter turns it: every unit of the plane, lone surrogate halves,
// and code points beyond it.
TEST(BuiltInTables, WriteAUsersTextAsTheConverter) {
  for (const int number : {kGbkCodePage, kGb18030CodePage, kBig5CodePage}) {
    const AnsiCodePage builtIn = AnsiCodePage::Open(number);
    const AnsiCodePage fromConverter = AnsiCodePage::OpenFromConverter(number);
    const auto same = [&](std::u16string_view units) {
      ByteText expected;
      ByteText actual;
      char32_t expectedMissing = 0;
      char32_t actualMissing = 0;
      const bool exact = fromConverter.EncodeExactly(units, expected, expectedMissing);
      ASSERT_EQ(builtIn.EncodeExactly(units, actual, actualMissing), exact) << number << " " << +units[0];
      EXPECT_EQ(actual, expected) << number << " " << +units[0];
      if (!exact) {
        EXPECT_EQ(actualMissing, expectedMissing) << number << " " << +units[0];
      }
    };
    for (char32_t c = 1; c < 0x10000; ++c) {
      const char16_t unit = static_cast<char16_t>(c);
      same(std::u16string_view(&unit, 1));
    }
    for (char32_t c = 0x10000; c <= 0x10FFFF; c += 37) {
      const char16_t pair[2] = {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
                                static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
      same(std::u16string_view(pair, 2));
    }
  }
}
#endif

TEST(TableImage, ReadsBackWhatItWroteAndRefusesADamagedOne) {
  const AnsiCodePage page = AnsiCodePage::OpenFromConverter(kGbkCodePage);
  const std::string image = TableImageOf(page.Tables());
  CodePageTables loaded;
  ASSERT_TRUE(LoadTableImage(image, loaded));
  EXPECT_TRUE(TableImageOf(loaded) == image);
  for (const std::size_t cut : {std::size_t{0}, std::size_t{5}, image.size() / 2, image.size() - 1}) {
    CodePageTables damaged;
    EXPECT_FALSE(LoadTableImage(std::string_view(image).substr(0, cut), damaged)) << cut;
  }
  EXPECT_FALSE(LoadTableImage(image + "x", loaded));
  std::string otherMagic = image;
  otherMagic[0] = 'X';
  EXPECT_FALSE(LoadTableImage(otherMagic, loaded));
}

}  // namespace
}  // namespace quennow
