// The real boxes, built but not run: their buttons, icons and captions.

#include "QtUserDialogs.h"

#include "ImportDialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace quennow {
namespace {

// Builds each message box and the file dialog through the QtUserDialogs factories and inspects the
// widgets that come back. Most checks read properties of a box that is never shown. Where keys or
// layout matter, the box is opened without blocking and the test waits until it is on screen
// before it acts or measures.
TEST(QtUserDialogsTest, NoticeHasNoIconAndOneOkThatEnterAndEscBothClose) {
  // Each key gets a box of its own, since the first key press closes the box.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    const auto box = QtUserDialogs::MakeNoticeBox(QStringLiteral("请导入文件"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Quennow"));
    EXPECT_EQ(box->text(), QStringLiteral("请导入文件"));
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
    EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Ok));
    EXPECT_EQ(box->parentWidget(), nullptr);  // centred on the screen, not the window

    // The spy is connected before the box opens, so it sees every finish; the count of 1 below
    // also rules out a box that reports its end twice.
    QSignalSpy finished(box.get(), &QDialog::finished);
    // open() returns at once, whereas exec() would wait for an answer that this test could no
    // longer give.
    box->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    QTest::keyClick(box.get(), key);
    EXPECT_EQ(finished.count(), 1) << "key " << key;
    EXPECT_FALSE(box->isVisible());
  }
}

TEST(QtUserDialogsTest, ErrorBoxHasTheStopIconAndOneOk) {
  const auto box = QtUserDialogs::MakeErrorBox(QStringLiteral("Stream read error."));
  EXPECT_EQ(box->windowTitle(), QStringLiteral("Quennow"));
  EXPECT_EQ(box->text(), QStringLiteral("Stream read error."));
  EXPECT_EQ(box->icon(), QMessageBox::Critical);
  EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
  EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Ok));
}

TEST(QtUserDialogsTest, QuestionHasYesAsDefaultAndNoForEscape) {
  QWidget owner;
  const auto box = QtUserDialogs::MakeQuestionBox(&owner, QStringLiteral("确定要清空列表？？"), QStringLiteral("转换替换"));
  EXPECT_EQ(box->windowTitle(), QStringLiteral("转换替换"));
  EXPECT_EQ(box->text(), QStringLiteral("确定要清空列表？？"));
  EXPECT_EQ(box->icon(), QMessageBox::Question);
  EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
  EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::No));
  EXPECT_EQ(box->parentWidget(), &owner);
}

TEST(QtUserDialogsTest, FileDialogChoosesSeveralFilesUnderItsTitleAndFilter) {
  QWidget owner;
  const QtFileChoice choice = QtFileChoiceOf(kImportChoice);
  // The suggested path is left empty; the title, filter and selection mode must not depend on it.
  const auto dialog = QtUserDialogs::MakeFileDialog(&owner, choice, {});
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("导入TXT文件"));
  EXPECT_EQ(dialog->findChild<QListWidget*>()->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("type"))->currentText(), QStringLiteral("*.* (*)"));
  EXPECT_EQ(dialog->parentWidget(), &owner);
}

// The notice has no icon and keeps no room for one: its text stands in the
// middle of the box, for a short text as for a long one.
TEST(QtUserDialogsTest, NoticeTextSitsCentredInItsBox) {
  for (const QString& text : {QStringLiteral("已转换替换完毕"), QStringLiteral("请选择要删除的文件，然后再按删除")}) {
    const auto box = QtUserDialogs::MakeNoticeBox(text);
    box->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    // This is the object name Qt gives the text label inside a message box, so the lookup depends
    // on Qt's own naming.
    const QLabel* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    // Measures where the text itself falls within the label. The label may be wider than its text,
    // so its own middle could be centred while left-aligned words were not.
    const QRect drawn = label->fontMetrics().boundingRect(label->contentsRect(), static_cast<int>(label->alignment()), text);
    const int textMiddle = label->mapTo(box.get(), drawn.center()).x();
    // Two pixels either way allow for rounding: in a box 301 wide the middle counts as 150, and
    // 148 to 152 pass.
    EXPECT_NEAR(textMiddle, box->width() / 2, 2) << text.toStdString();
    // An icon label that stayed visible would take up room beside the text. The box has to be open
    // for this check, as no label is visible in a closed one.
    for (const QLabel* other : box->findChildren<QLabel*>()) {
      if (other != label) {
        EXPECT_FALSE(other->isVisible()) << other->objectName().toStdString();
      }
    }
    box->close();
  }
}

}  // namespace
}  // namespace quennow
