#include "CommandLine.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "FormHarness.h"
#include "TempFolder.h"

namespace quennow::testing {
namespace {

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

// A file named twice is one row: a run would replace in it twice.
TEST(CommandLineRowsTest, EachFileIsARowWaitingInOrder) {
  const char* argv[] = {"quennow", "b.txt", "", "-style", "b.txt", "a.txt"};
  FormHarness harness(CommandLineFiles(6, argv));
  EXPECT_EQ(harness.Paths(), (QStringList{QStringLiteral("b.txt"), QStringLiteral("-style"), QStringLiteral("a.txt")}));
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
  ASSERT_TRUE(harness.Start());

  EXPECT_EQ(harness.dialogs.calls, (std::vector<DialogCall>{Notice("已转换替换完毕")}));
  EXPECT_EQ(Content(path), "\xCE\xC4\xB9\xFA");  // GBK "文国"
  EXPECT_EQ(Content(path + ".bak"), "\xD6\xD0\xB9\xFA");
  EXPECT_EQ(harness.Statuses(), QStringList{QStringLiteral("OK")});
}

}  // namespace
}  // namespace quennow::testing
