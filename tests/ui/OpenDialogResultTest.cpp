/*
 * Checks how file names are read from two sources: the NUL-separated UTF-16 buffer an open dialog
 * fills, and a line of names typed by the user. In the buffer a lone string is a full path, while
 * with several strings the first is the folder for the names after it. Both tables compare whole
 * lists, so order counts as well as content.
 */
#include "OpenDialogResult.h"

#include <gtest/gtest.h>

namespace quennow::testing {
namespace {

struct DialogCase {
  const char* name;
  // The cases need the s suffix, since a string built from a plain literal would end at the first
  // NUL. An escape \0 also takes in octal digits that follow it, so a name starting with 0 to 7
  // cannot be written directly after one.
  std::u16string buffer;  // as the dialog fills it, NULs and all
  std::vector<std::u16string> expected;
};

class OpenDialogPathsTest : public ::testing::TestWithParam<DialogCase> {};

TEST_P(OpenDialogPathsTest, ListsTheChosenPathsInTheDialogsOrder) {
  EXPECT_EQ(OpenDialogPaths(GetParam().buffer), GetParam().expected);
}

using namespace std::string_literals;

// "C:\d", "c.txt", "a.txt" gives "C:\d\c.txt" and "C:\d\a.txt". A name that is itself a full path
// ignores the folder, but the folder still applies to the names after it, as "z.txt" shows. The
// end of the buffer closes the last name just as a NUL does.
INSTANTIATE_TEST_SUITE_P(
    Buffers, OpenDialogPathsTest,
    ::testing::Values(
        DialogCase{"Nothing", u"\0\0"s, {}},
        DialogCase{"OneFileIsItsFullPath", u"C:\\d\\a.txt\0\0"s, {u"C:\\d\\a.txt"}},
        DialogCase{"ThreeFilesOfOneFolder", u"C:\\d\0c.txt\0a.txt\0b.txt\0\0"s,
                   {u"C:\\d\\c.txt", u"C:\\d\\a.txt", u"C:\\d\\b.txt"}},
        DialogCase{"DriveRootGetsNoSecondBackslash", u"C:\\\0a.txt\0b.txt\0\0"s, {u"C:\\a.txt", u"C:\\b.txt"}},
        DialogCase{"NamesThatAreFullPathsStandAlone", u"C:\\d\0\\\\srv\\x.txt\0D:\\y.txt\0z.txt\0\0"s,
                   {u"\\\\srv\\x.txt", u"D:\\y.txt", u"C:\\d\\z.txt"}},
        // "D:\" itself is not longer than three characters: it is a name.
        DialogCase{"ShortDriveLikeNameIsAName", u"C:\\d\0D:\\\0e\0\0"s, {u"C:\\d\\D:\\", u"C:\\d\\e"}},
        DialogCase{"ChineseNames", u"C:\\文件\0旧.txt\0ก.txt\0\0"s, {u"C:\\文件\\旧.txt", u"C:\\文件\\ก.txt"}},
        DialogCase{"NoFinalNulAtTheBufferEnd", u"C:\\d\0a"s, {u"C:\\d\\a"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct TypedCase {
  const char* name;
  std::string text;
  std::vector<std::string> names;
};

class TypedFileNamesTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedFileNamesTest, ReadsTheNamesAsOpenDialogsDo) { EXPECT_EQ(TypedFileNames(GetParam().text), GetParam().names); }

// A quote changes how blanks are read: " my file.txt " is one trimmed name, but after the quoted
// "a b" the bare words c.txt and d are two. Empty quotes give no name, and an unclosed quote runs
// to the end of the text.
INSTANTIATE_TEST_SUITE_P(
    Texts, TypedFileNamesTest,
    ::testing::Values(TypedCase{"Empty", "", {}}, TypedCase{"OnlyBlanks", "  ", {}},
                      TypedCase{"OneName", "a.txt", {"a.txt"}},
                      // without quotes blanks inside belong to the name
                      TypedCase{"BlanksInsideWithoutQuotes", " my file.txt ", {"my file.txt"}},
                      TypedCase{"AbsolutePath", "/home/u/a.txt", {"/home/u/a.txt"}},
                      TypedCase{"TwoQuoted", "\"a.txt\" \"b c.txt\"", {"a.txt", "b c.txt"}},
                      TypedCase{"QuotedTouching", "\"a\"\"b\"", {"a", "b"}},
                      TypedCase{"QuotedAndBare", "\"a b\" c.txt d", {"a b", "c.txt", "d"}},
                      TypedCase{"EmptyQuotes", "\"\" \"x\"", {"x"}},
                      TypedCase{"UnclosedQuote", "\"a.txt\" \"b", {"a.txt", "b"}},
                      TypedCase{"Chinese", "\"文档.txt\" \"报告.txt\"", {"文档.txt", "报告.txt"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quennow::testing
