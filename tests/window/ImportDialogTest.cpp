// The import dialog lists every file, GBK names included, hands back the
// exact bytes of what was chosen, and writes nothing into the user's home.

#include "ImportDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "TempFolder.h"
#include "TemporaryHome.h"
#include "QtUserDialogs.h"

namespace quennow::testing {
namespace {

// 中文 in GBK: not UTF-8, so Qt's own dialog would leave the file out.
const std::string kGbkName = "\xD6\xD0\xCE\xC4.txt";
// Title and filter shared by the dialogs built in this file; the first test reads the title back
// as 导入TXT文件.
const QtFileChoice kChoice = QtFileChoiceOf(kImportChoice);

// The list is found by its object name. If the dialog names it otherwise, findChild gives null and
// the dereference crashes instead of failing an expectation.
QListWidget& Files(ImportDialog& dialog) { return *dialog.findChild<QListWidget*>(QStringLiteral("files")); }

// Rows are read by index, so comparing the result checks the order on screen as well as the names.
QStringList Shown(ImportDialog& dialog) {
  QStringList texts;
  for (int row = 0; row < Files(dialog).count(); ++row) texts << Files(dialog).item(row)->text();
  return texts;
}

// Rows are matched by the text shown, so a GBK name has to be given in its readable form. The
// clearing drops the suggestion selected when the dialog was built. A text that matches no row is
// passed over silently, which leaves it to the caller's expectations to notice.
void SelectShown(ImportDialog& dialog, const QStringList& texts) {
  Files(dialog).clearSelection();
  for (int row = 0; row < Files(dialog).count(); ++row) {
    if (texts.contains(Files(dialog).item(row)->text())) Files(dialog).item(row)->setSelected(true);
  }
}

TEST(ImportDialogTest, ListsEveryEntryFoldersFirstGbkNamesReadable) {
  TempFolder folder;
  folder.Write(kGbkName, "gbk");
  folder.Write("b.txt", "b");
  folder.Write(".hidden", "h");
  folder.Write("a.txt.bak", "old");
  ASSERT_EQ(mkdir((folder / "zsub").c_str(), 0700), 0);
  // The last argument is the path of a file: its folder is the one opened and its name the row
  // selected.
  ImportDialog dialog(nullptr, kChoice, folder / "b.txt");

  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("导入TXT文件"));
  EXPECT_EQ(dialog.Folder(), folder.Path());
  // The folder comes first although "z" sorts last. The files follow by their stored bytes: "." is
  // 0x2E, "a" 0x61, "b" 0x62 and the GBK name starts with 0xD6.
  EXPECT_EQ(Shown(dialog), (QStringList{QStringLiteral("zsub"), QStringLiteral(".hidden"), QStringLiteral("a.txt.bak"),
                                        QStringLiteral("b.txt"), QStringLiteral("中文.txt")}));
  // the suggestion (the first file of the last choice) is selected
  EXPECT_EQ(dialog.SelectedPaths(), std::vector<std::string>{folder / "b.txt"});
}

TEST(ImportDialogTest, ChosenGbkFileComesBackAsItsOwnBytesAndConverts) {
  TempFolder folder;
  const std::string gbkFile = folder.Write(kGbkName, "\xD6\xD0 abc");
  folder.Write("a.txt", "a");
  ImportDialog dialog(nullptr, kChoice, folder / "a.txt");
  // Named here in the opposite order to the list. The paths still come back in list order, "a.txt"
  // before the name that starts with 0xD6.
  SelectShown(dialog, {QStringLiteral("中文.txt"), QStringLiteral("a.txt")});

  dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();

  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.SelectedPaths(), (std::vector<std::string>{folder / "a.txt", gbkFile}));
}

TEST(ImportDialogTest, OpensFoldersWithGbkNamesAndGoesBackUp) {
  TempFolder folder;
  const std::string sub = folder / "\xB8\xE5";  // 稿
  ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
  folder.Write("\xB8\xE5/x.txt", "x");
  // No file "none" exists, so the folder opens with nothing to suggest.
  ImportDialog dialog(nullptr, kChoice, folder / "none");
  ASSERT_EQ(Shown(dialog), QStringList{QStringLiteral("稿")});

  // Emitted directly, because the mouse or key action that activates an item depends on the
  // platform's style.
  emit Files(dialog).itemActivated(Files(dialog).item(0));
  EXPECT_EQ(dialog.Folder(), sub);
  // The box shows the readable 稿, while Folder() above keeps the stored bytes B8 E5. Opening the
  // folder has to work from the bytes, since the text encoded as UTF-8 would name another path.
  EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("lookIn"))->text(), QString::fromStdString(folder.Path()) + QStringLiteral("/稿"));
  SelectShown(dialog, {QStringLiteral("x.txt")});
  EXPECT_EQ(dialog.SelectedPaths(), std::vector<std::string>{sub + "/x.txt"});

  dialog.findChild<QToolButton*>(QStringLiteral("up"))->click();
  EXPECT_EQ(dialog.Folder(), folder.Path());
}

TEST(ImportDialogTest, TypedFolderOpensAndAnUnreadableOneSaysWhy) {
  TempFolder folder;
  folder.Write("a.txt", "a");
  // The folder part, "/none", cannot be opened. The dialog is built all the same and carries the
  // reason in its error label.
  ImportDialog dialog(nullptr, kChoice, "/none/x");
  QLineEdit& lookIn = *dialog.findChild<QLineEdit*>(QStringLiteral("lookIn"));
  QLabel& error = *dialog.findChild<QLabel*>(QStringLiteral("error"));
  // isHidden() reads the label's own state. The dialog is never shown here, so isVisible() would
  // be false whether or not there is an error.
  EXPECT_FALSE(error.isHidden());
  EXPECT_EQ(error.text(), QStringLiteral("Cannot open folder \"/none\". No such file or directory"));

  // Selecting the old text makes the typed path replace it instead of being added to it.
  lookIn.selectAll();
  QTest::keyClicks(&lookIn, QString::fromStdString(folder.Path()));
  QTest::keyClick(&lookIn, Qt::Key_Return);
  EXPECT_EQ(dialog.Folder(), folder.Path());
  // A folder that opens takes the earlier error away again.
  EXPECT_TRUE(error.isHidden());
  EXPECT_EQ(Shown(dialog), QStringList{QStringLiteral("a.txt")});
}

// The program keeps no state: a dialog shown, used and closed leaves nothing
// in the home folder (Qt's own dialog writes a history there).
TEST(ImportDialogTest, ShowingAndChoosingWritesNothingIntoTheHome) {
  TempFolder folder;
  folder.Write("a.txt", "a");
  // Checked beforehand too, so that a file already in the home stops the test here and is not
  // blamed on this dialog.
  ASSERT_EQ(TemporaryHome::FilesWritten(), std::vector<std::string>{});
  // Both endings are tried, since state could be saved on accepting as well as on cancelling.
  for (const bool accept : {true, false}) {
    const auto dialog = QtUserDialogs::MakeFileDialog(nullptr, kChoice, folder / "a.txt");
    dialog->open();
    // The dialog has to be really on screen, because showing it is one of the moments that might
    // write something.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    if (accept) {
      dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
    } else {
      dialog->reject();
    }
  }
  // Lets events still queued after closing run before the home folder is examined.
  QCoreApplication::processEvents();
  EXPECT_EQ(TemporaryHome::FilesWritten(), std::vector<std::string>{});
}

QLineEdit& NameBox(ImportDialog& dialog) { return *dialog.findChild<QLineEdit*>(QStringLiteral("fileName")); }

// Types into the file-name box as a user would, then Enter.
void TypeName(ImportDialog& dialog, const QString& text) {
  // insert() replaces the selected text; without a selection the new name would be joined to the
  // suggested one. setText() would not do in its place, as it clears the box's modified flag.
  NameBox(dialog).selectAll();
  NameBox(dialog).insert(text);  // as typed (and marked so), Chinese too
  QTest::keyClick(&NameBox(dialog), Qt::Key_Return);
}

struct TypedNameCase {
  const char* name;
  QString typed;                   // "@" stands for the folder on show
  std::vector<std::string> chosen;  // "@" likewise
};

class TypedNameTest : public ::testing::TestWithParam<TypedNameCase> {};

TEST_P(TypedNameTest, TheTypedNamesAreTheChoice) {
  TempFolder folder;
  folder.Write("a.txt", "a");
  folder.Write("b c.txt", "b");
  ImportDialog dialog(nullptr, kChoice, folder / "a.txt");
  // A copy, because replace() changes the string in place and the parameter is const.
  QString typed = GetParam().typed;
  TypeName(dialog, typed.replace(QLatin1Char('@'), QString::fromStdString(folder.Path())));

  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  std::vector<std::string> expected;
  // Only the first character is replaced, so each expected path has to begin with "@". With the
  // folder /tmp/f, "@/b c.txt" becomes "/tmp/f/b c.txt".
  for (std::string path : GetParam().chosen) expected.push_back(path.replace(0, 1, folder.Path()));
  EXPECT_EQ(dialog.ChosenPaths(), expected);
}

// Without quotes the space in "b c.txt" belongs to the name; with quotes, several names are told
// apart. The quoted pair comes back in the order typed, "b c.txt" first, and not in the order of
// the list.
INSTANTIATE_TEST_SUITE_P(
    Names, TypedNameTest,
    ::testing::Values(TypedNameCase{"Relative", QStringLiteral("b c.txt"), {"@/b c.txt"}},
                      TypedNameCase{"Absolute", QStringLiteral("@/a.txt"), {"@/a.txt"}},
                      TypedNameCase{"SeveralQuoted", QStringLiteral("\"b c.txt\" \"a.txt\""), {"@/b c.txt", "@/a.txt"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A name that names nothing is refused where it can be put right; the
// dialog stays open and says which.
TEST(ImportDialogTest, TypedNamesThatNameNothingAreRefused) {
  TempFolder folder;
  folder.Write("a.txt", "a");
  ImportDialog dialog(nullptr, kChoice, folder / "a.txt");
  // One name exists and one does not. The whole choice is refused, so ChosenPaths() stays empty
  // and does not offer "a.txt" alone.
  TypeName(dialog, QStringLiteral("\"a.txt\" \"新.txt\""));
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(dialog.ChosenPaths().empty());
  const QLabel& error = *dialog.findChild<QLabel*>(QStringLiteral("error"));
  EXPECT_FALSE(error.isHidden());
  EXPECT_EQ(error.text(), QStringLiteral("找不到文件：") + QString::fromStdString(folder / "新.txt"));

  // The same dialog then takes a corrected name, so a refusal must leave nothing behind that
  // blocks the next Enter.
  TypeName(dialog, QStringLiteral("a.txt"));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.ChosenPaths(), std::vector<std::string>{folder / "a.txt"});
}

// Keys typed as the dialog shows go into the name box and replace the name
// it suggests; so do keys typed into it after a choice in the list, wherever
// its cursor stands. Enter then takes what was typed.
struct TypingCase {
  const char* name;
  bool afterAChoiceInTheList;
};

class TypingTest : public ::testing::TestWithParam<TypingCase> {};

TEST_P(TypingTest, ReplacesTheNameBoxsText) {
  TempFolder folder;
  folder.Write("a.txt", "a");
  folder.Write("east.txt", "e");
  folder.Write("north.txt", "n");
  ImportDialog dialog(nullptr, kChoice, folder / "a.txt");
  // Shown for real, because a widget can only hold the keyboard focus in an active window.
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  if (GetParam().afterAChoiceInTheList) {
    SelectShown(dialog, {QStringLiteral("north.txt")});
    NameBox(dialog).setFocus();
    // end(false) drops any selection and puts the cursor after "north.txt". Ordinary typing would
    // be appended there, so this is the case where the dialog itself has to replace the text.
    NameBox(dialog).end(false);
  }
  // Both cases have to start with the focus in a box that already holds a name; in an empty box
  // the typed text would stand alone without anything being replaced.
  ASSERT_EQ(QApplication::focusWidget(), &NameBox(dialog));
  ASSERT_FALSE(NameBox(dialog).text().isEmpty());

  // The keys go to whichever widget has the focus, as a user's would, and not to the name box by
  // name.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("\"east.txt\" \"north.txt\""));
  EXPECT_EQ(NameBox(dialog).text(), QStringLiteral("\"east.txt\" \"north.txt\""));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.ChosenPaths(), (std::vector<std::string>{folder / "east.txt", folder / "north.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Moments, TypingTest,
                         ::testing::Values(TypingCase{"AsTheDialogShows", false},
                                           TypingCase{"AfterAChoiceInTheList", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Enter in the list over several selected files takes them all, as 打开.
TEST(ImportDialogTest, EnterInTheListTakesEverySelectedFile) {
  TempFolder folder;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) folder.Write(name, "x");
  ImportDialog dialog(nullptr, kChoice, folder / "a.txt");
  SelectShown(dialog, {QStringLiteral("a.txt"), QStringLiteral("c.txt")});
  QListWidget& files = Files(dialog);
  // Makes "c.txt" the current row and leaves the selection alone. Enter acts on the current item
  // by default, so getting "a.txt" back as well shows that the whole selection counts.
  files.selectionModel()->setCurrentIndex(files.model()->index(2, 0), QItemSelectionModel::NoUpdate);

  QTest::keyClick(&files, Qt::Key_Return);

  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.ChosenPaths(), (std::vector<std::string>{folder / "a.txt", folder / "c.txt"}));
}

TEST(ImportDialogTest, ATypedFolderOpensInsteadOfBeingChosen) {
  TempFolder folder;
  ASSERT_EQ(mkdir((folder / "sub").c_str(), 0700), 0);
  folder.Write("sub/x.txt", "x");
  ImportDialog dialog(nullptr, kChoice, folder / "none");
  // A relative name is looked up in the folder on show, so "sub" means the folder made above.
  TypeName(dialog, QStringLiteral("sub"));
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Folder(), folder / "sub");
  EXPECT_EQ(Shown(dialog), QStringList{QStringLiteral("x.txt")});
  // The box is emptied on the way in; a leftover "sub" would otherwise be looked up inside the new
  // folder by the next Enter.
  EXPECT_TRUE(NameBox(dialog).text().isEmpty());
}

// The box shows the selection; left as it is, the selection's own bytes are
// the choice, GBK names included.
TEST(ImportDialogTest, TheSelectionShownInTheNameBoxKeepsItsBytes) {
  TempFolder folder;
  const std::string gbkFile = folder.Write(kGbkName, "g");
  folder.Write("a.txt", "a");
  ImportDialog dialog(nullptr, kChoice, folder / "a.txt");
  SelectShown(dialog, {QStringLiteral("中文.txt"), QStringLiteral("a.txt")});
  // With two files selected each name is quoted, and they stand in list order whatever order they
  // were selected in.
  EXPECT_EQ(NameBox(dialog).text(), QStringLiteral("\"a.txt\" \"中文.txt\""));

  // Nothing was typed, so the paths must come from the selection. Read back from the text, 中文
  // would become the UTF-8 bytes E4 B8 AD E6 96 87, while the file is stored as D6 D0 CE C4.
  QTest::keyClick(&NameBox(dialog), Qt::Key_Return);

  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.ChosenPaths(), (std::vector<std::string>{folder / "a.txt", gbkFile}));
}

TEST(ImportDialogTest, BackspaceInTheListGoesUpAndThePlacesLeadHome) {
  TempFolder folder;
  ASSERT_EQ(mkdir((folder / "sub").c_str(), 0700), 0);
  ImportDialog dialog(nullptr, kChoice, folder / "sub/none");
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // Backspace means "up" only in the list; in the name box it would edit the text.
  Files(dialog).setFocus();
  QTest::keyClick(&Files(dialog), Qt::Key_Backspace);
  EXPECT_EQ(dialog.Folder(), folder.Path());

  QComboBox& places = *dialog.findChild<QComboBox*>(QStringLiteral("places"));
  // Only the first two places are fixed; more may follow them. The check also guards the item
  // reads below.
  ASSERT_GE(places.count(), 2);
  // The home folder first, then the root.
  EXPECT_EQ(places.itemData(0).toByteArray(), qgetenv("HOME"));
  EXPECT_EQ(places.itemData(1).toByteArray(), QByteArray("/"));
  // activated is the signal of a user's own choice. Setting the current index from code would not
  // emit it.
  emit places.activated(1);
  EXPECT_EQ(dialog.Folder(), "/");
}

}  // namespace
}  // namespace quennow::testing
