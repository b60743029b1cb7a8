// Qt's own words in the boxes follow the user's locale; the import dialog,
// under the window's Chinese title, speaks the window's language in any.

#include "QtTranslations.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "ImportDialog.h"
#include "QtUserDialogs.h"

namespace quennow {
namespace {

// Installs the Qt catalogue for a locale, builds the message boxes and the import dialog, and
// compares their button and label texts. The boxes must change with the locale, while the dialog
// must read the same Chinese words under each one. The catalogue works only as long as its
// QtTranslations object lives, so the boxes are built while that object is in scope, except in the
// last test, which builds one after it has gone.
struct LocaleCase {
  const char* name;
  QLocale locale;
  bool loaded;
  QString ok, yes, no;
};

class QtTranslationsTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(QtTranslationsTest, BoxesSpeakTheLocalesLanguageAndTheDialogTheWindows) {
  const LocaleCase& c = GetParam();
  // Kept in a named variable so that it lasts to the end of the test; a temporary would take the
  // catalogue out again before the first box is built.
  const QtTranslations translations(c.locale);
  EXPECT_EQ(translations.Loaded(), c.loaded);

  EXPECT_EQ(QtUserDialogs::MakeNoticeBox(QStringLiteral("x"))->button(QMessageBox::Ok)->text(), c.ok);
  EXPECT_EQ(QtUserDialogs::MakeErrorBox(QStringLiteral("x"))->button(QMessageBox::Ok)->text(), c.ok);
  QWidget owner;
  const auto question = QtUserDialogs::MakeQuestionBox(&owner, QStringLiteral("x"), QStringLiteral("y"));
  EXPECT_EQ(question->button(QMessageBox::Yes)->text(), c.yes);
  EXPECT_EQ(question->button(QMessageBox::No)->text(), c.no);

  const auto dialog = QtUserDialogs::MakeFileDialog(&owner, {QStringLiteral("t"), QStringLiteral("*")}, "/");
  const QDialogButtonBox& buttons = *dialog->findChild<QDialogButtonBox*>();
  EXPECT_EQ(buttons.button(QDialogButtonBox::Open)->text(), QStringLiteral("打开"));
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
  QStringList labels;
  for (const QLabel* label : dialog->findChildren<QLabel*>()) {
    // Labels without text, such as an error line with nothing to report, are no part of the
    // wording.
    if (!label->text().isEmpty()) labels << label->text();
  }
  EXPECT_EQ(labels, (QStringList{QStringLiteral("查找范围："), QStringLiteral("文件名称(&N)："),
                                 QStringLiteral("文件类型：")}));
}

// Under the "C" locale no catalogue is loaded and Qt's English source texts remain, which is why
// Loaded() is expected to be false there.
INSTANTIATE_TEST_SUITE_P(
    Locales, QtTranslationsTest,
    ::testing::Values(
        LocaleCase{"zh_CN", QLocale(QStringLiteral("zh_CN")), true, QStringLiteral("确定"), QStringLiteral("是(&Y)"),
                   QStringLiteral("否(&N)")},
        LocaleCase{"C", QLocale::c(), false, QStringLiteral("OK"), QStringLiteral("&Yes"), QStringLiteral("&No")}),
    [](const auto& info) { return std::string(info.param.name); });

// Taken out again, the catalogue no longer speaks.
TEST(QtTranslationsTest, RemovedWithItsOwner) {
  { const QtTranslations translations(QLocale(QStringLiteral("zh_CN"))); }
  EXPECT_EQ(QtUserDialogs::MakeNoticeBox(QStringLiteral("x"))->button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
}

}  // namespace
}  // namespace quennow
