// Qt's own words in the boxes and the import dialog follow the user's locale.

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

struct LocaleCase {
  const char* name;
  QLocale locale;
  bool loaded;
  QString ok, yes, no, open, cancel, lookIn;
};

class QtTranslationsTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(QtTranslationsTest, BoxesAndDialogSpeakTheLocalesLanguage) {
  const LocaleCase& c = GetParam();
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
  EXPECT_EQ(buttons.button(QDialogButtonBox::Open)->text(), c.open);
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), c.cancel);
  QStringList labels;
  for (const QLabel* label : dialog->findChildren<QLabel*>()) labels << label->text();
  EXPECT_TRUE(labels.contains(c.lookIn)) << labels.join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Locales, QtTranslationsTest,
    ::testing::Values(
        LocaleCase{"zh_CN", QLocale(QStringLiteral("zh_CN")), true, QStringLiteral("确定"), QStringLiteral("是(&Y)"),
                   QStringLiteral("否(&N)"), QStringLiteral("打开"), QStringLiteral("取消"), QStringLiteral("查找范围：")},
        LocaleCase{"C", QLocale::c(), false, QStringLiteral("OK"), QStringLiteral("&Yes"), QStringLiteral("&No"),
                   QStringLiteral("Open"), QStringLiteral("Cancel"), QStringLiteral("Look in:")}),
    [](const auto& info) { return std::string(info.param.name); });

// Taken out again, the catalogue no longer speaks.
TEST(QtTranslationsTest, RemovedWithItsOwner) {
  { const QtTranslations translations(QLocale(QStringLiteral("zh_CN"))); }
  EXPECT_EQ(QtUserDialogs::MakeNoticeBox(QStringLiteral("x"))->button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
}

}  // namespace
}  // namespace quennow
