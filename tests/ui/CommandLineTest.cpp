/*
 * Checks how the program reads what it is started with: the files named on its command line,
 * whether the environment offers a display, and which code page the window takes. Each table feeds
 * one parameterized test, which hands a row to the function under test and compares the result.
 * File names are covered twice, once from an argument array already split and once from a single
 * Windows command line that the function must split itself. The environment is passed in as a
 * lookup function, so the rows neither read nor change the variables of the test process and may
 * run in any order.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <map>

#include "Failure.h"

namespace quennow::testing {
namespace {

struct ArgumentsCase {
  const char* name;
  // Unlike the array main receives, this one has no null pointer after its last element, so the
  // count is all that marks the end.
  std::vector<const char*> argv;  // argv[0] is the program
  std::vector<std::string> expected;
};

class CommandLineFilesTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(CommandLineFilesTest, ListsEveryArgumentAfterTheProgramInOrder) {
  const ArgumentsCase& c = GetParam();
  // For NoProgramName the count is 0 and data() may be null, so not even argv[0] may be read
  // there.
  EXPECT_EQ(CommandLineFiles(static_cast<int>(c.argv.size()), c.argv.data()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineFilesTest,
    ::testing::Values(ArgumentsCase{"NoArguments", {"quennow"}, {}},
                      ArgumentsCase{"TwoInOrder", {"quennow", "b.txt", "/My Files/a.txt"}, {"b.txt", "/My Files/a.txt"}},
                      ArgumentsCase{"SamePathTwice", {"quennow", "x.txt", "x.txt"}, {"x.txt", "x.txt"}},
                      // the program has no options: Qt's own ones are file names too
                      ArgumentsCase{"DashArgumentsAreFiles",
                                    {"quennow", "-style", "fusion", "-platform", "--", "-"},
                                    {"-style", "fusion", "-platform", "--", "-"}},
                      // an empty argument names nothing and does not end the list
                      ArgumentsCase{"EmptyArgumentSkipped", {"quennow", "a", "", "b"}, {"a", "b"}},
                      ArgumentsCase{"BlankIsAName", {"quennow", " "}, {" "}},
                      ArgumentsCase{"NonUtf8BytesKept", {"quennow", "caf\xE9.txt"}, {"caf\xE9.txt"}},
                      ArgumentsCase{"NoProgramName", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct DisplayCase {
  const char* name;
  // A name missing from the map stands for an unset variable; a name with an empty value stands
  // for one that is set but empty.
  std::map<std::string, std::string> environment;
  bool expected;
};

class HasDisplayTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(HasDisplayTest, NeedsADisplayOrAnExplicitPlatform) {
  const DisplayCase& c = GetParam();
  // Follows getenv: null for an unset variable, otherwise a pointer to the value. The pointer
  // leads into the row's own map, which outlives the call.
  const bool found = HasDisplay([&](const char* name) -> const char* {
    const auto it = c.environment.find(name);
    return it == c.environment.end() ? nullptr : it->second.c_str();
  });
  EXPECT_EQ(found, c.expected);
}

// EmptyCountsAsUnset needs a row of its own because the lookup returns a non-null pointer to ""
// there, so a test for null alone would wrongly report a display.
INSTANTIATE_TEST_SUITE_P(Environments, HasDisplayTest,
                         ::testing::Values(DisplayCase{"Nothing", {}, false},
                                           DisplayCase{"X11", {{"DISPLAY", ":0"}}, true},
                                           DisplayCase{"Wayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
                                           DisplayCase{"Offscreen", {{"QT_QPA_PLATFORM", "offscreen"}}, true},
                                           DisplayCase{"EmptyCountsAsUnset",
                                                       {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, false},
                                           DisplayCase{"Unrelated", {{"TERM", "xterm"}}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// 0 can mark a refusal because no accepted value yields it: the text "0" is itself among the
// refused ones.
struct CodePageCase {
  const char* name;
  const char* value;  // QUENNOW_CODEPAGE; nullptr: unset
  int expected;       // 0: refused
};

class WindowCodePageTest : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(WindowCodePageTest, TakesTheNumberOrTheStandardPage) {
  const CodePageCase& c = GetParam();
  const auto environment = [&](const char* name) -> const char* {
    // Answers to this one name only. If WindowCodePage asked for another variable it would fall
    // back to 936, and the Gb18030 row would fail.
    return std::string(name) == "QUENNOW_CODEPAGE" ? c.value : nullptr;
  };
  if (c.expected == 0) {
    // A bad value must throw rather than fall back to 936 or be read in part: "54936x" may not
    // pass as 54936.
    EXPECT_THROW(WindowCodePage(environment, 936), Failure);
  } else {
    // The second argument is the standard page, expected back when the variable is unset or empty.
    EXPECT_EQ(WindowCodePage(environment, 936), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Values, WindowCodePageTest,
                         ::testing::Values(CodePageCase{"Unset", nullptr, 936}, CodePageCase{"Empty", "", 936},
                                           CodePageCase{"Gb18030", "54936", 54936},
                                           CodePageCase{"NotANumber", "gb18030", 0},
                                           CodePageCase{"TrailingText", "54936x", 0},
                                           CodePageCase{"Zero", "0", 0}, CodePageCase{"Negative", "-936", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WindowsLineCase {
  const char* name;
  std::u16string line;  // as the system gives it, the program first
  // Leaves out the program, which the function has to strip from the front of the line, quoted or
  // not.
  std::vector<std::u16string> expected;
};

class WindowsCommandLineFilesTest : public ::testing::TestWithParam<WindowsLineCase> {};

TEST_P(WindowsCommandLineFilesTest, SplitsByTheWindowsOwnRules) {
  EXPECT_EQ(WindowsCommandLineFiles(GetParam().line), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WindowsCommandLineFilesTest,
    ::testing::Values(
        WindowsLineCase{"NoArguments", u"Quennow.exe", {}},
        WindowsLineCase{"QuotedProgramWithBlanks", u"\"C:\\Program Files\\Quennow.exe\" a.txt", {u"a.txt"}},
        WindowsLineCase{"QuotedArgumentKeepsItsBlank",
                        u"Quennow.exe a.txt \"C:\\My Files\\b.txt\"", {u"a.txt", u"C:\\My Files\\b.txt"}},
        WindowsLineCase{"EmptyQuotedPairIsNoArgument", u"Quennow.exe \"\" x.txt", {u"x.txt"}},
        WindowsLineCase{"RunsOfPairsAndBlanksAreSkipped", u"Quennow.exe  \"\"\"\"  \"\" x.txt", {u"x.txt"}},
        WindowsLineCase{"QuotedAndUnquotedStretchesTouch", u"Quennow.exe \"C:\\My Files\"\\c.txt",
                        {u"C:\\My Files\\c.txt"}},
        WindowsLineCase{"QuoteInsideAnArgument", u"Quennow.exe a\"b c\"d e", {u"ab cd", u"e"}},
        WindowsLineCase{"LoneQuoteAtTheEndEndsTheList", u"Quennow.exe x.txt \"", {u"x.txt"}},
        WindowsLineCase{"UnclosedQuoteRunsToTheEnd", u"Quennow.exe \"a b", {u"a b"}},
        WindowsLineCase{"QuotedBlankIsAName", u"Quennow.exe \" \"", {u" "}},
        WindowsLineCase{"TabsAndControlCharactersSeparate", u"Quennow.exe\ta.txt\u0001b.txt\u001F c.txt",
                        {u"a.txt", u"b.txt", u"c.txt"}},
        WindowsLineCase{"BackslashEscapesNothing", u"Quennow.exe \"a\\\" b", {u"a\\", u"b"}},
        WindowsLineCase{"SamePathTwice", u"Quennow.exe x.txt x.txt", {u"x.txt", u"x.txt"}},
        WindowsLineCase{"WildcardsAndRelativePathsStay", u"Quennow.exe *.txt ..\\a.txt", {u"*.txt", u"..\\a.txt"}},
        WindowsLineCase{"ChineseAndOutsideGbk", u"Quennow.exe 旧.txt ก.txt \U0001F600.txt",
                        {u"旧.txt", u"ก.txt", u"\U0001F600.txt"}},
        WindowsLineCase{"NonBreakingSpaceIsNoSeparator", u"Quennow.exe a\u00A0b \u3000", {u"a\u00A0b", u"\u3000"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quennow::testing
