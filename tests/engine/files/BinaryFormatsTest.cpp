// Files that are not text, told by their first bytes; text that merely
// begins like a signature stays text.

#include "BinaryFormats.h"

#include <gtest/gtest.h>

#include <string>

namespace quennow {
namespace {

using namespace std::string_literals;

// Builds the smallest head the PE case needs: "MZ" and 0x3A zeros fill 0x3C bytes, the next four
// hold 0x80 in little-endian order, and zeros pad up to 0x80, where "PE\0\0" must stand for that
// offset to lead to it.
std::string WindowsProgram() {
  std::string head = "MZ" + std::string(0x3A, '\0');
  head += "\x80\0\0\0"s;  // the PE header at 0x80
  head.resize(0x80, '\0');
  return head + "PE\0\0"s + std::string(64, '\0');
}

// `name` becomes the test's suffix, so it must be unique and alphanumeric; a `format` of nullopt
// means no format may be reported.
struct FormatCase {
  const char* name;
  std::string head;
  std::optional<std::string> format;
};

class BinaryFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(BinaryFormatTest, NamesTheFormatOfASignatureOnly) {
  EXPECT_EQ(BinaryFormatOf(GetParam().head), GetParam().format);
}

// Heads with bytes after a NUL need the `s` suffix, or the string would end at that NUL. "\x7F"
// "ELF" is split because the hex escape would otherwise swallow the E. The ZIP heads put the first
// entry's name at offset 30 (4 + 26, or 8 + 22). MzText is 97 bytes long, so its bytes at 0x3C
// exist but are "xxxx", an offset far past its end.
INSTANTIATE_TEST_SUITE_P(
    Heads, BinaryFormatTest,
    ::testing::Values(
        FormatCase{"Pdf", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n", "PDF"},
        FormatCase{"Png", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, "PNG"},
        FormatCase{"Jpeg", "\xFF\xD8\xFF\xE0\0\x10JFIF"s, "JPEG"}, FormatCase{"Gif", "GIF89a\x01\0", "GIF"},
        FormatCase{"Elf", "\x7F" "ELF\x02\x01\x01", "ELF"}, FormatCase{"WindowsProgram", WindowsProgram(), "PE"},
        FormatCase{"Sqlite", "SQLite format 3\0\x10\0"s, "SQLite"}, FormatCase{"Gzip", "\x1F\x8B\x08\0"s, "gzip"},
        FormatCase{"Xz", "\xFD" "7zXZ\0\0\x04"s, "xz"},
        FormatCase{"Bzip2", "BZh91AY&SY\x12\x34", "bzip2"}, FormatCase{"SevenZip", "7z\xBC\xAF\x27\x1C\0\x04"s, "7z"},
        FormatCase{"Zip", "PK\x03\x04\x14\0\0\0"s + std::string(22, '\0') + "data.bin", "ZIP"},
        FormatCase{"Epub", "PK\x03\x04"s + std::string(26, '\0') + "mimetypeapplication/epub+zip", "EPUB"},
        FormatCase{"Odt", "PK\x03\x04"s + std::string(26, '\0') + "mimetypeapplication/vnd.oasis.opendocument.text",
                   "OpenDocument"},
        FormatCase{"Docx", "PK\x03\x04"s + std::string(26, '\0') + "[Content_Types].xml", "Office Open XML"},
        // Text that begins like a signature.
        FormatCase{"MzText", "MZone is a place\n" + std::string(80, 'x'), std::nullopt},
        FormatCase{"BzText", "BZh9 is what bzip2 writes first\n", std::nullopt},
        FormatCase{"PdfWord", "PDF files and %PDF- markers\n", std::nullopt},
        FormatCase{"Gbk", "\xD6\xD0\xCE\xC4", std::nullopt}, FormatCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// "\xFF\xFE" is kept apart from "a", itself a hex digit.
TEST(BinaryFormats, ANulInTheHeadIsBinaryExceptInUtf16) {
  EXPECT_TRUE(HasNulInHead("abc\0def"s));
  EXPECT_FALSE(HasNulInHead("\xFF\xFE" "a\0b\0"s));
  EXPECT_TRUE(HasNulInHead("\xFE\xFF\0a"s));  // big-endian UTF-16 is not read as text here
  EXPECT_FALSE(HasNulInHead("plain text\n"));
}

}  // namespace
}  // namespace quennow
