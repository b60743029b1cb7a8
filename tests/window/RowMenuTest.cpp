// The list's own menu and keys in the Qt window: several rows selected with
// Ctrl and Shift, Delete, the menu from a right-click, the menu key and
// Shift+F10, and what each entry does to the rows and files.

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "FormHarness.h"
#include "TempFolder.h"

namespace quennow::testing {
namespace {

// Drives the file list through simulated clicks, keys and context-menu events, then compares the
// selected rows, the menu entries, the files on disk and the recorded dialogs. Positions come from
// the list's own geometry, so the harness shows the form before a test points at a row. Choosing
// an entry triggers its action directly, which keeps these tests apart from the menu's own mouse
// handling.
QPoint RowCentre(QTableView& list, int row) { return list.visualRect(list.model()->index(row, 0)).center(); }

// Mouse events go to the viewport, the widget that draws the rows; visualRect() gives its
// positions in the same coordinates.
void ClickRow(QTableView& list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, RowCentre(list, row));
}

// A right-click as the system delivers it: the press, then the menu event.
void RightClickRow(QTableView& list, int row) {
  const QPoint at = RowCentre(list, row);
  QTest::mousePress(list.viewport(), Qt::RightButton, Qt::NoModifier, at);
  QTest::mouseRelease(list.viewport(), Qt::RightButton, Qt::NoModifier, at);
  // Simulated button presses do not produce a context-menu event by themselves, so it is built
  // here with both the local and the global position.
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
  QApplication::sendEvent(list.viewport(), &event);
}

class RowMenuHarness : public FormHarness {
 public:
  explicit RowMenuHarness(const std::vector<std::string>& files = {"A", "B", "C", "D", "E"}) : FormHarness(files) {
    form->show();
    // EXPECT and not ASSERT, because a fatal assertion returns from the function with a value,
    // which a constructor cannot do.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  // Closes a menu the test left open while the form that holds it still exists; the base class is
  // destroyed after this body.
  ~RowMenuHarness() { Menu().hide(); }

  QMenu& Menu() const { return Control<QMenu>("m_listMenu"); }
  QStringList Entries() const {
    QStringList entries;
    for (const QAction* action : Menu().actions()) {
      // Disabled entries are marked in the text, so one comparison covers the wording, the order
      // and the state of the menu.
      entries << (action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)")));
    }
    return entries;
  }
  // Entries go by position: 0 restores, 1 opens the folder, 2 removes from the list. trigger()
  // does nothing on a disabled action.
  void Choose(int entry) { Menu().actions().at(entry)->trigger(); }
  QList<int> SelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : List().selectionModel()->selectedRows()) rows << index.row();
    // The selection model promises no order for its rows, so they are sorted before being
    // compared.
    std::sort(rows.begin(), rows.end());
    return rows;
  }
};

const QStringList kAllEntries{QStringLiteral("还原"), QStringLiteral("打开所在文件夹"), QStringLiteral("从列表中删除")};

TEST(RowSelectionTest, CtrlAndShiftSelectSeveralRowsAndDeleteRemovesThemAll) {
  RowMenuHarness harness;
  QTableView& list = harness.List();
  ClickRow(list, 0);
  ClickRow(list, 2, Qt::ControlModifier);
  ClickRow(list, 4, Qt::ControlModifier);
  EXPECT_EQ(harness.SelectedRows(), (QList<int>{0, 2, 4}));
  // A plain click drops the three rows selected before and becomes the anchor; Shift on row 3 then
  // takes 1 to 3.
  ClickRow(list, 1);
  ClickRow(list, 3, Qt::ShiftModifier);
  EXPECT_EQ(harness.SelectedRows(), (QList<int>{1, 2, 3}));

  QTest::keyClick(&list, Qt::Key_Delete);
  EXPECT_EQ(harness.Paths(), (QStringList{QStringLiteral("A"), QStringLiteral("E")}));
  // Rows 1 to 3 are gone and "E" has moved up to row 1, the place of the first row removed, where
  // the selection now stands.
  EXPECT_EQ(harness.SelectedRows(), QList<int>{1});
  EXPECT_TRUE(harness.dialogs.calls.empty());
}

TEST(RowSelectionTest, TheDeleteButtonRemovesEverySelectedRow) {
  RowMenuHarness harness;
  ClickRow(harness.List(), 1);
  ClickRow(harness.List(), 3, Qt::ControlModifier);
  harness.Click("m_del");
  // The selected rows are not neighbours. Removing row 1 shifts the rest up, so taking the old row
  // 3 afterwards would remove "E" where "D" was meant.
  EXPECT_EQ(harness.Paths(), (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("E")}));
}

// A right-click on a row of the selection keeps it; one elsewhere selects
// its own row.
TEST(RowMenuTest, ARightClickOpensTheMenuOverTheSelection) {
  RowMenuHarness harness;
  QTableView& list = harness.List();
  ClickRow(list, 1);
  ClickRow(list, 3, Qt::ControlModifier);
  RightClickRow(list, 3);
  ASSERT_TRUE(harness.Menu().isVisible());
  EXPECT_EQ(harness.Entries(), kAllEntries);
  EXPECT_EQ(harness.SelectedRows(), (QList<int>{1, 3}));
  harness.Choose(2);
  EXPECT_EQ(harness.Paths(), (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("E")}));

  harness.Menu().hide();
  RightClickRow(list, 0);
  ASSERT_TRUE(harness.Menu().isVisible());
  EXPECT_EQ(harness.SelectedRows(), QList<int>{0});
}

TEST(RowMenuTest, NoMenuBelowTheRowsOrWithoutASelection) {
  RowMenuHarness harness({"A"});
  QTableView& list = harness.List();
  // With a single row, a point five pixels above the bottom of the viewport lies in the empty part
  // of the list.
  const QPoint below(20, list.viewport()->height() - 5);
  QContextMenuEvent mouse(QContextMenuEvent::Mouse, below, list.viewport()->mapToGlobal(below));
  QApplication::sendEvent(list.viewport(), &mouse);
  EXPECT_FALSE(harness.Menu().isVisible());
  // The menu key goes to the focused list, where no row has been selected yet.
  list.setFocus();
  QTest::keyClick(&list, Qt::Key_Menu);
  EXPECT_FALSE(harness.Menu().isVisible());
}

struct MenuKeyCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};

class MenuKeyTest : public ::testing::TestWithParam<MenuKeyCase> {};

TEST_P(MenuKeyTest, OpensTheMenuUnderTheCurrentRow) {
  RowMenuHarness harness;
  QTableView& list = harness.List();
  ClickRow(list, 2);
  QTest::keyClick(&list, GetParam().key, GetParam().modifiers);
  ASSERT_TRUE(harness.Menu().isVisible());
  EXPECT_EQ(harness.Entries(), kAllEntries);
  const QRect row = list.visualRect(list.model()->index(2, 0));
  // The menu's top edge must meet the bottom of row 2. A menu opened by key has no mouse position
  // to go by, so its place comes from the row.
  EXPECT_EQ(harness.Menu().pos().y(), list.viewport()->mapToGlobal(row.bottomLeft()).y());
}

INSTANTIATE_TEST_SUITE_P(Keys, MenuKeyTest,
                         ::testing::Values(MenuKeyCase{"MenuKey", Qt::Key_Menu, Qt::NoModifier},
                                           MenuKeyCase{"ShiftF10", Qt::Key_F10, Qt::ShiftModifier}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RowMenuTest, RestorePutsBackTheFileAndTheRowWaitsAgain) {
  TempFolder folder;
  const std::string file = folder.Write("a.txt", "x1");
  RowMenuHarness harness({file});
  harness.form->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("x"));
  harness.form->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("y"));
  ASSERT_TRUE(harness.Start());
  // Drops the dialogs of the conversion, so that the last expectation sees only what restoring
  // reports.
  harness.dialogs.calls.clear();
  ASSERT_EQ(harness.Statuses(), QStringList{QStringLiteral("OK")});
  ASSERT_EQ(Content(file), "y1");

  RightClickRow(harness.List(), 0);
  harness.Choose(0);

  EXPECT_EQ(Content(file), "x1");
  // Restoring loses neither text: the original "x1" is back under its own name and the converted
  // "y1" is kept beside it, while the plain ".bak" is gone.
  EXPECT_EQ(Content(file + ".bak.undone"), "y1");
  EXPECT_FALSE(Exists(file + ".bak"));
  EXPECT_EQ(harness.Statuses(), QStringList{QStringLiteral("待命")});
  EXPECT_EQ(harness.dialogs.calls, std::vector<DialogCall>{Notice("已还原 1 个文件")});
}

TEST(RowMenuTest, OpenFolderShowsTheRowsFile) {
  RowMenuHarness harness({"A", "dir/B"});
  RightClickRow(harness.List(), 1);
  harness.Choose(1);
  // The row's own path is handed over, not just its folder, and no file of that name has to exist
  // for this test.
  EXPECT_EQ(harness.folders.shown, std::vector<std::string>{"dir/B"});
}

// The rows and files of a run stay as they are until it ends.
TEST(RowMenuTest, DuringARunOnlyOpenFolderIsLeftAndDeleteRemovesNothing) {
  TempFolder folder;
  const std::vector<std::string> files{folder.Write("1.txt", "x"), folder.Write("2.txt", "x")};
  RowMenuHarness harness(files);
  harness.form->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("x"));
  // The hold has to be set before the run starts. Waiting until it is reached then guarantees that
  // the run is still going during the checks below.
  harness.sys.Hold(files[0]);
  harness.Click("Button1");
  ASSERT_TRUE(harness.sys.WaitUntilReached());

  RightClickRow(harness.List(), 1);
  ASSERT_TRUE(harness.Menu().isVisible());
  EXPECT_EQ(harness.Entries(), (QStringList{QStringLiteral("还原 (off)"), QStringLiteral("打开所在文件夹"),
                                            QStringLiteral("从列表中删除 (off)")}));
  harness.Choose(2);  // as if chosen from a menu opened before the run
  QTest::keyClick(&harness.List(), Qt::Key_Delete);
  EXPECT_EQ(harness.Paths().size(), 2);

  // The held file must be released before waiting, or the run could not finish.
  harness.sys.Release();
  ASSERT_TRUE(harness.WaitForRunEnd());
}

}  // namespace
}  // namespace quennow::testing
