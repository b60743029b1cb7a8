#include "CommandLine.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <map>

#include "FormHarness.h"
#include "TempFolder.h"

namespace quennow::testing {
namespace {

struct ArgumentsCase {
  const char* name;
  std::vector<const char*> argv;  // argv[0] is the program
  std::vector<std::string> expected;
};

class CommandLineFilesTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(CommandLineFilesTest, ListsEveryArgumentAfterTheProgramInOrder) {
  const ArgumentsCase& c = GetParam();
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
  std::map<std::string, std::string> environment;
  bool expected;
};

class HasDisplayTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(HasDisplayTest, NeedsADisplayOrAnExplicitPlatform) {
  const DisplayCase& c = GetParam();
  const bool found = HasDisplay([&](const char* name) -> const char* {
    const auto it = c.environment.find(name);
    return it == c.environment.end() ? nullptr : it->second.c_str();
  });
  EXPECT_EQ(found, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Environments, HasDisplayTest,
                         ::testing::Values(DisplayCase{"Nothing", {}, false},
                                           DisplayCase{"X11", {{"DISPLAY", ":0"}}, true},
                                           DisplayCase{"Wayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
                                           DisplayCase{"Offscreen", {{"QT_QPA_PLATFORM", "offscreen"}}, true},
                                           DisplayCase{"EmptyCountsAsUnset",
                                                       {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, false},
                                           DisplayCase{"Unrelated", {{"TERM", "xterm"}}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowProgramTest, WithoutADisplayExplainsAndExitsWithOne) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(QString::fromLatin1(name));
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(QString::fromUtf8(QUENNOW_PROGRAM), {QStringLiteral("a.txt")});
  ASSERT_TRUE(program.waitForFinished(30000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 1);
  const QString err = QString::fromUtf8(program.readAllStandardError());
  EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << err.toStdString();
  EXPECT_TRUE(err.contains(QStringLiteral("xvfb-run quennow FILE..."))) << err.toStdString();
  EXPECT_TRUE(err.contains(QStringLiteral("quennow-cli"))) << err.toStdString();
}

TEST(CommandLineRowsTest, EachFileIsARowWaitingInOrder) {
  const char* argv[] = {"quennow", "b.txt", "", "-style", "b.txt"};
  FormHarness harness(CommandLineFiles(5, argv));
  EXPECT_EQ(harness.Paths(), (QStringList{QStringLiteral("b.txt"), QStringLiteral("-style"), QStringLiteral("b.txt")}));
  EXPECT_EQ(harness.Statuses(), (QStringList{QStringLiteral("待命"), QStringLiteral("待命"), QStringLiteral("待命")}));
  EXPECT_EQ(harness.Selected(), -1);
  EXPECT_TRUE(harness.dialogs.calls.empty());
}

TEST(CommandLineRowsTest, NoFilesGiveAnEmptyList) {
  FormHarness harness;
  EXPECT_EQ(harness.List().model()->rowCount(), 0);
}

// A name that is not valid UTF-8 shows replacement characters but is kept
// byte for byte: the run finds the file, and its backup has the same bytes.
TEST(CommandLineRowsTest, NonUtf8NameIsShownReplacedButConvertedExactly) {
  TempFolder folder;
  const std::string name = "caf\xE9.txt";  // Latin-1 "café"
  const std::string path = folder.Write(name, "\xD6\xD0\xB9\xFA");  // GBK "中国"
  const char* argv[] = {"quennow", path.c_str()};
  FormHarness harness(CommandLineFiles(2, argv));
  ASSERT_EQ(harness.Paths().size(), 1);
  EXPECT_EQ(harness.Paths().front(), QString::fromStdString(folder.Path()) + QStringLiteral("/caf\uFFFD.txt"));

  harness.Control<QLineEdit>("Edit1").setText(QStringLiteral("中"));
  harness.Control<QLineEdit>("Edit2").setText(QStringLiteral("文"));
  harness.Click("Button1");

  EXPECT_EQ(harness.dialogs.calls, (std::vector<DialogCall>{Notice("已转换替换完毕")}));
  EXPECT_EQ(Content(path), "\xCE\xC4\xB9\xFA");  // GBK "文国"
  EXPECT_EQ(Content(path + ".bak"), "\xD6\xD0\xB9\xFA");
  EXPECT_EQ(harness.Statuses(), QStringList{QStringLiteral("OK")});
}

}  // namespace
}  // namespace quennow::testing
