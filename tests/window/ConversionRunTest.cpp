// The start button: a run over the listed files through the engine, with its
// notices, its statuses and its failures as the user sees them, and the
// window alive while it goes on.

#include <gtest/gtest.h>

#include <QTest>
#include <cerrno>

#include "AppTexts.h"
#include "ConversionRun.h"
#include "FailureText.h"
#include "FormHarness.h"
#include "TempFolder.h"
#include "TestLocale.h"

namespace quennow::testing {
namespace {

const std::string kGbkChinaMiddle = "\xD6\xD0\xB9\xFA";  // GBK "中国"
const std::string kGbkChinaText = "\xCE\xC4\xB9\xFA";    // GBK "文国"

void SetTexts(FormHarness& harness, const QString& search, const QString& replacement) {
  harness.Control<QLineEdit>("Edit1").setText(search);
  harness.Control<QLineEdit>("Edit2").setText(replacement);
}

TEST(StartButtonTest, EmptyListAsksForFilesAndTouchesNothing) {
  TempFolder folder;
  FormHarness harness;
  SetTexts(harness, QStringLiteral("a"), QStringLiteral("b"));
  ASSERT_TRUE(harness.Start());
  EXPECT_EQ(harness.dialogs.calls, std::vector<DialogCall>{Notice("请导入文件")});
}

TEST(StartButtonTest, SuccessfulRunReplacesBacksUpMarksEveryRowAndSaysSo) {
  TempFolder folder;
  const std::string a = folder.Write("a.txt", kGbkChinaMiddle);
  const std::string b = folder.Write("b.txt", "x" + kGbkChinaMiddle + kGbkChinaMiddle);
  FormHarness harness({a, b});
  SetTexts(harness, QStringLiteral("中"), QStringLiteral("文"));

  ASSERT_TRUE(harness.Start());

  EXPECT_EQ(harness.dialogs.calls, std::vector<DialogCall>{Notice("已转换替换完毕")});
  EXPECT_EQ(harness.Statuses(), (QStringList{QStringLiteral("OK"), QStringLiteral("OK")}));
  EXPECT_EQ(Content(a), kGbkChinaText);
  EXPECT_EQ(Content(b), "x" + kGbkChinaText + kGbkChinaText);
  EXPECT_EQ(Content(a + ".bak"), kGbkChinaMiddle);
  EXPECT_EQ(Content(b + ".bak"), "x" + kGbkChinaMiddle + kGbkChinaMiddle);
}

// Each item of the export choice reaches the engine as its ExportFormat.
struct FormatCase {
  const char* name;
  int comboIndex;
  std::string before;
  std::string after;
};

class ExportChoiceTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ExportChoiceTest, WritesTheChosenFormat) {
  TempFolder folder;
  const std::string path = folder.Write("t.txt", GetParam().before);
  FormHarness harness({path});
  harness.Control<QComboBox>("ComboBox1").setCurrentIndex(GetParam().comboIndex);
  ASSERT_TRUE(harness.Start());
  EXPECT_EQ(harness.dialogs.calls, std::vector<DialogCall>{Notice("已转换替换完毕")});
  EXPECT_EQ(Content(path), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ExportChoiceTest,
    ::testing::Values(FormatCase{"KeepLeavesGbk", 0, kGbkChinaMiddle, kGbkChinaMiddle},
                      FormatCase{"KeepDropsTheUtf8Mark", 0, "\xEF\xBB\xBF\xE4\xB8\xAD", "\xE4\xB8\xAD"},
                      FormatCase{"GbkConvertsUtf8", 1, "\xEF\xBB\xBF\xE4\xB8\xAD\xE5\x9B\xBD", kGbkChinaMiddle},
                      FormatCase{"Utf8ConvertsGbk", 2, kGbkChinaMiddle, "\xE4\xB8\xAD\xE5\x9B\xBD"}),
    [](const auto& info) { return std::string(info.param.name); });

// The reason a row shows on hover.
std::string ToolTipOf(FormHarness& harness, int row) {
  return harness.List().model()->data(harness.List().model()->index(row, 1), Qt::ToolTipRole).toString().toStdString();
}

TEST(StartButtonTest, FailureOnTheSecondOfThreeAsksAndStopsThereOnNo) {
  TempFolder folder;
  const std::string first = folder.Write("1.txt", kGbkChinaMiddle);
  const std::string missing = folder / "2.txt";
  const std::string third = folder.Write("3.txt", kGbkChinaMiddle);
  FormHarness harness({first, missing, third});
  SetTexts(harness, QStringLiteral("中"), QStringLiteral("文"));
  harness.dialogs.answers.push_back(false);

  ASSERT_TRUE(harness.Start());

  const std::string reason = "打不开文件：Cannot open file \"" + missing + "\". " + ErrorReason(ENOENT);
  EXPECT_EQ(harness.dialogs.calls, (std::vector<DialogCall>{Question(GoOnQuestion(reason), kClearQuestionCaption),
                                                            Notice(StoppedNotice(1, 1))}));
  EXPECT_EQ(harness.Statuses(), (QStringList{QStringLiteral("OK"), QStringLiteral("失败"), QStringLiteral("待命")}));
  EXPECT_EQ(ToolTipOf(harness, 1), reason);
  // A double-click on the failed row shows it again; on another row nothing.
  harness.dialogs.calls.clear();
  emit harness.List().doubleClicked(harness.List().model()->index(0, 0));
  emit harness.List().doubleClicked(harness.List().model()->index(1, 0));
  EXPECT_EQ(harness.dialogs.calls, std::vector<DialogCall>{Error(reason)});
  EXPECT_EQ(Content(first), kGbkChinaText);
  EXPECT_EQ(Content(first + ".bak"), kGbkChinaMiddle);
  EXPECT_FALSE(Exists(missing));
  EXPECT_FALSE(Exists(missing + ".bak"));
  EXPECT_EQ(Content(third), kGbkChinaMiddle);
  EXPECT_FALSE(Exists(third + ".bak"));
}

// A file is never rewritten without its backup: when "<path>.bak" cannot be
// made (here its name is too long) the row fails and nothing changes.
TEST(StartButtonTest, FileWhoseBackupCannotBeMadeIsRefused) {
  TempFolder folder;
  const std::string path = folder.Write(std::string(253, 'n'), kGbkChinaMiddle);
  FormHarness harness({path});
  SetTexts(harness, QStringLiteral("中"), QStringLiteral("文"));

  ASSERT_TRUE(harness.Start());

  EXPECT_EQ(harness.dialogs.calls, std::vector<DialogCall>{Notice(FailedFilesNotice(0, 1))});
  EXPECT_EQ(harness.Statuses(), QStringList{QStringLiteral("失败")});
  EXPECT_EQ(ToolTipOf(harness, 0),
            "无法写入文件：Cannot create file \"" + path + ".bak\". " + ErrorReason(ENAMETOOLONG));
  EXPECT_EQ(Content(path), kGbkChinaMiddle);
}

// Under a GBK locale the system's reason is GBK; the box shows it readably.
TEST(StartButtonTest, ReasonReadsRightUnderAGbkLocale) {
  TestLocale locale("zh_CN", "GBK");
  if (!locale.Ok()) GTEST_SKIP() << "cannot make the locale zh_CN.GBK";
  if (ErrorReason(ENOENT).find("No such file") != std::string::npos) {
    GTEST_SKIP() << "no Chinese system messages installed";
  }
  TempFolder folder;
  const std::string missing = folder / "gone.txt";
  FormHarness harness({missing});

  ASSERT_TRUE(harness.Start());

  EXPECT_EQ(ToolTipOf(harness, 0), "打不开文件：Cannot open file \"" + missing + "\". 没有那个文件或目录");
}

// After a failed run the window goes on: the same list can be run again.
TEST(StartButtonTest, WindowGoesOnAfterAFailedRun) {
  TempFolder folder;
  const std::string missing = folder / "gone.txt";
  FormHarness harness({missing});
  ASSERT_TRUE(harness.Start());
  ASSERT_EQ(harness.dialogs.calls.size(), 1u);
  EXPECT_EQ(harness.dialogs.calls[0], Notice(FailedFilesNotice(0, 1)));

  // The file appears; the same list runs again, now to its end.
  folder.Write("gone.txt", "x");
  ASSERT_TRUE(harness.Start());
  EXPECT_EQ(harness.dialogs.calls.back(), Notice("已转换替换完毕"));
  EXPECT_EQ(harness.Statuses(), QStringList{QStringLiteral("OK")});
}

struct UnencodableCase {
  const char* name;
  QString search;
  QString replacement;
  const char* message;
};

class UnencodableTextTest : public ::testing::TestWithParam<UnencodableCase> {};

TEST_P(UnencodableTextTest, IsRefusedBeforeAnyFileIsTouched) {
  TempFolder folder;
  const std::string path = folder.Write("a.txt", "a?b");
  FormHarness harness({path});
  SetTexts(harness, GetParam().search, GetParam().replacement);

  ASSERT_TRUE(harness.Start());

  EXPECT_EQ(harness.dialogs.calls, std::vector<DialogCall>{Error(GetParam().message)});
  EXPECT_EQ(Content(path), "a?b");
  EXPECT_FALSE(Exists(path + ".bak"));
  EXPECT_EQ(harness.Statuses(), QStringList{QStringLiteral("待命")});
}

INSTANTIATE_TEST_SUITE_P(
    Texts, UnencodableTextTest,
    ::testing::Values(UnencodableCase{"Search", QStringLiteral("a\u0E01"), QStringLiteral("x"),
                                      "原字符中含有代码页 936 无法表示的字符 U+0E01."},
                      UnencodableCase{"Replacement", QStringLiteral("?"), QStringLiteral("\u0E02"),
                                      "替换后字符中含有代码页 936 无法表示的字符 U+0E02."},
                      // Invisible characters would convert to nothing: "a<ZWSP>b" would search for "ab".
                      UnencodableCase{"InvisibleInSearch", QStringLiteral("a\u200Bb"), QStringLiteral("x"),
                                      "原字符中含有代码页 936 无法表示的字符 U+200B."},
                      UnencodableCase{"SoftHyphenAsReplacement", QStringLiteral("?"), QStringLiteral("\u00AD"),
                                      "替换后字符中含有代码页 936 无法表示的字符 U+00AD."}),
    [](const auto& info) { return std::string(info.param.name); });


// Events of the window until `done` holds, for as long as a stuck run is
// given; false if it never does.
template <class Condition>
bool ProcessEventsUntil(Condition done) {
  const QDeadlineTimer deadline(20'000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// Four GBK files, "中国" each, listed in a window.
struct RunningWindow {
  RunningWindow() {
    for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt"}) paths.push_back(folder.Write(name, kGbkChinaMiddle));
    harness = std::make_unique<FormHarness>(paths);
    SetTexts(*harness, QStringLiteral("中"), QStringLiteral("文"));
  }
  bool ButtonsEnabled(bool enabled) const {
    for (const char* name : {"Button1", "Button6", "m_del", "m_delall"}) {
      if (harness->Control<QPushButton>(name).isEnabled() != enabled) return false;
    }
    return harness->List().viewport()->acceptDrops() == enabled;
  }

  TempFolder folder;
  std::vector<std::string> paths;
  std::unique_ptr<FormHarness> harness;
};

TEST(RunningWindowTest, RowsTurnOkAsTheRunGoesAndTheButtonsWaitForItsEnd) {
  RunningWindow window;
  FormHarness& harness = *window.harness;
  harness.sys.Hold(window.paths[2]);

  harness.Click("Button1");
  ASSERT_TRUE(harness.sys.WaitUntilReached());
  ASSERT_TRUE(ProcessEventsUntil([&] { return harness.Statuses()[1] == QStringLiteral("OK"); }));

  EXPECT_EQ(harness.Statuses(), (QStringList{QStringLiteral("OK"), QStringLiteral("OK"), QStringLiteral("待命"),
                                             QStringLiteral("待命")}));
  EXPECT_TRUE(window.ButtonsEnabled(false));
  EXPECT_TRUE(harness.dialogs.calls.empty());

  harness.sys.Release();
  ASSERT_TRUE(harness.WaitForRunEnd());
  EXPECT_EQ(harness.Statuses(), QStringList(4, QStringLiteral("OK")));
  EXPECT_EQ(harness.dialogs.calls, std::vector<DialogCall>{Notice("已转换替换完毕")});
  EXPECT_TRUE(window.ButtonsEnabled(true));
}

TEST(RunningWindowTest, EscAnsweredYesStopsAfterTheCurrentFileAndLeavesTheRestUntouched) {
  RunningWindow window;
  FormHarness& harness = *window.harness;
  harness.sys.Hold(window.paths[1]);
  harness.Click("Button1");
  ASSERT_TRUE(harness.sys.WaitUntilReached());
  // Files are prepared on several threads: the held one may be reached
  // before the first is in place. Once it is, the held file is the current.
  ASSERT_TRUE(ProcessEventsUntil([&] { return harness.Statuses()[0] == QStringLiteral("OK"); }));

  harness.dialogs.answers.push_back(true);
  // Esc in an edit box reaches the window.
  QTest::keyClick(&harness.Control<QLineEdit>("Edit1"), Qt::Key_Escape);
  harness.sys.Release();
  ASSERT_TRUE(harness.WaitForRunEnd());

  EXPECT_EQ(harness.Statuses(), (QStringList{QStringLiteral("OK"), QStringLiteral("OK"), QStringLiteral("待命"),
                                             QStringLiteral("待命")}));
  EXPECT_EQ(harness.dialogs.calls, (std::vector<DialogCall>{Question(kStopQuestion, kClearQuestionCaption),
                                                            Notice(StoppedNotice(2))}));
  for (std::size_t i = 0; i < 4; ++i) {
    // every file either done with its backup, or untouched without one
    EXPECT_EQ(Content(window.paths[i]), i < 2 ? kGbkChinaText : kGbkChinaMiddle) << i;
    EXPECT_EQ(Exists(window.paths[i] + ".bak"), i < 2) << i;
  }
}

TEST(RunningWindowTest, EscWithoutARunAsksNothing) {
  RunningWindow window;
  QTest::keyClick(&window.harness->Control<QLineEdit>("Edit1"), Qt::Key_Escape);
  EXPECT_TRUE(window.harness->dialogs.calls.empty());
}

struct CloseCase {
  const char* name;
  bool answer;
  bool closed;          // the window has gone once the run has ended
  int filesConverted;
};

class CloseDuringARunTest : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseDuringARunTest, AsksWhetherToStopAndClosesOnlyAfterAFileEnd) {
  RunningWindow window;
  FormHarness& harness = *window.harness;
  harness.form->show();
  harness.sys.Hold(window.paths[0]);
  harness.Click("Button1");
  ASSERT_TRUE(harness.sys.WaitUntilReached());

  harness.dialogs.answers.push_back(GetParam().answer);
  EXPECT_FALSE(harness.form->close());
  // The window stays while its file is being converted.
  EXPECT_TRUE(harness.form->isVisible());
  harness.sys.Release();
  ASSERT_TRUE(harness.WaitForRunEnd());

  EXPECT_EQ(harness.form->isVisible(), !GetParam().closed);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Content(window.paths[static_cast<std::size_t>(i)]),
              i < GetParam().filesConverted ? kGbkChinaText : kGbkChinaMiddle)
        << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseDuringARunTest,
                         ::testing::Values(CloseCase{"Yes", true, true, 1}, CloseCase{"No", false, false, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quennow::testing
