// The real boxes, built but not run: their buttons, icons and captions.

#include "UserDialogs.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace quennow {
namespace {

// Builds each message box and the file dialog through the static Make functions of QtUserDialogs
// and reads back their properties, so no test blocks in a modal loop. Only the notice box is also
// opened, to see that a key press closes it. The other boxes are checked by their default and
// escape buttons alone.
TEST(QtUserDialogsTest, NoticeHasNoIconAndOneOkThatEnterAndEscBothClose) {
  // A fresh box for each key, since the first key press already closes its box.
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

    // Attached before the box opens, so no finished signal can be missed.
    QSignalSpy finished(box.get(), &QDialog::finished);
    // open() returns at once, unlike exec(), which leaves the test free to send the key.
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
  // Declared before the box and so destroyed after it; the box, a child of owner, is gone before
  // owner deletes its remaining children.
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

TEST(QtUserDialogsTest, FileDialogChoosesSeveralExistingFilesUnderItsTitleAndFilter) {
  QWidget owner;
  const FileChoice choice{QStringLiteral("导入TXT文件"), QStringLiteral("*.* (*)")};
  const auto dialog = QtUserDialogs::MakeFileDialog(&owner, choice, {});
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("导入TXT文件"));
  // ExistingFiles allows several files to be picked but accepts no name that does not exist.
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("*.* (*)")});
  EXPECT_EQ(dialog->parentWidget(), &owner);
}

}  // namespace
}  // namespace quennow
