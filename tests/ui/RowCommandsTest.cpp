// The file list's menu and keys as every front end runs them: removing
// several rows, restoring the files of the selected rows one step, showing a
// file's folder, and which entries a run leaves.

#include "RowCommands.h"

#include <gtest/gtest.h>

#include <set>

#include "AppTexts.h"
#include "FakeList.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"

namespace quennow::testing {
namespace {

using Paths = std::vector<std::string>;

// Sets the selection directly because SelectPosition can hold only one row. The paths must differ:
// a repeated one adds no row, and the positions in selected would then point at other rows.
FakeList ListOf(const Paths& paths, const std::set<std::size_t>& selected) {
  FakeList list;
  for (const std::string& path : paths) list.AddFileRow(path);
  list.selection = selected;
  return list;
}

struct RemoveCase {
  const char* name;
  std::set<std::size_t> selected;
  Paths expectedRows;
  int expectedSelected;
};

class RemoveSelectedRowsTest : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveSelectedRowsTest, RemovesEverySelectedRowAndSelectsTheOneThatFollowedTheFirst) {
  const RemoveCase& c = GetParam();
  FakeList list = ListOf({"A", "B", "C", "D", "E"}, c.selected);
  // Positions shift as rows go. With {1, 3}, removing 1 first leaves A, C, D, E, where position 3
  // is E and no longer D, so the result depends on allowing for that shift.
  RemoveSelectedRows(list);
  EXPECT_EQ(list.AllPaths(), c.expectedRows);
  EXPECT_EQ(list.Selected(), c.expectedSelected);
}

// After {1, 3} the row C, which followed B, sits at position 1 and is selected. After {3, 4}
// nothing follows the first removed row, so the new last row, 2, is taken.
INSTANTIATE_TEST_SUITE_P(
    Rows, RemoveSelectedRowsTest,
    ::testing::Values(RemoveCase{"None", {}, {"A", "B", "C", "D", "E"}, -1},
                      RemoveCase{"One", {2}, {"A", "B", "D", "E"}, 2},
                      RemoveCase{"ApartFromEachOther", {1, 3}, {"A", "C", "E"}, 1},
                      RemoveCase{"FirstAndLast", {0, 4}, {"B", "C", "D"}, 0},
                      RemoveCase{"TheLastTwo", {3, 4}, {"A", "B", "C"}, 2},
                      RemoveCase{"All", {0, 1, 2, 3, 4}, {}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// The delete button takes every selected row too, and says so when none is.
TEST(DeleteButtonTest, RemovesSeveralSelectedRowsOrAsksForASelection) {
  ScriptedDialogs dialogs;
  FakeList list = ListOf({"A", "B", "C"}, {0, 2});
  DeleteSelectedRow(list, dialogs);
  EXPECT_EQ(list.AllPaths(), Paths{"B"});
  EXPECT_TRUE(dialogs.calls.empty());
  // The first delete leaves B selected, so the selection must be cleared before the second call
  // can meet an empty one.
  list.SelectPosition(-1);
  DeleteSelectedRow(list, dialogs);
  EXPECT_EQ(list.AllPaths(), Paths{"B"});
  EXPECT_EQ(dialogs.calls, std::vector<DialogCall>{Notice(kNothingSelectedNotice)});
}

TEST(RowMenuTest, EntriesInOrderAndWhatARunLeaves) {
  EXPECT_EQ(RowMenuText(RowMenuItem::MenuRestore), "还原");
  EXPECT_EQ(RowMenuText(RowMenuItem::MenuOpenFolder), "打开所在文件夹");
  EXPECT_EQ(RowMenuText(RowMenuItem::MenuRemove), "从列表中删除");

  using Enabled = std::array<bool, kRowMenuSize>;
  // The flags stand in the order of the entries above: restore, open folder, remove. The second
  // argument tells whether a run is going on; during one, only opening the folder stays available.
  EXPECT_EQ(RowMenuEnabled(ListOf({"A"}, {}), false), (Enabled{false, false, false}));
  EXPECT_EQ(RowMenuEnabled(ListOf({"A", "B"}, {0, 1}), false), (Enabled{true, true, true}));
  EXPECT_EQ(RowMenuEnabled(ListOf({"A", "B"}, {1}), true), (Enabled{false, true, false}));
}

// Records the paths it is given in place of opening a folder, so the test can also see that no
// call was made.
class RecordingOpener final : public FolderOpener {
 public:
  void ShowInFolder(const std::string& path) override { shown.push_back(path); }
  Paths shown;
};

TEST(OpenFolderTest, ShowsTheFirstSelectedRowsFileOnly) {
  RecordingOpener opener;
  OpenSelectedRowFolder(ListOf({"A", "dir/B", "C"}, {}), opener);
  EXPECT_TRUE(opener.shown.empty());
  // The selection is an ordered set, so {2, 1} reads as 1, 2: "first" means highest in the list,
  // not selected first.
  OpenSelectedRowFolder(ListOf({"A", "dir/B", "C"}, {2, 1}), opener);
  EXPECT_EQ(opener.shown, Paths{"dir/B"});
}

// Each selected file goes back one run: its newest backup is put back and
// what it held is kept; a file without a backup is named in an error box
// with the count of those restored, and its row stays as it was.
TEST(RestoreRowsTest, PutsBackEachSelectedFilesNewestBackupOneStep) {
  TempDir folder;
  const std::string twice = folder / "twice.txt";
  const std::string once = folder / "once.txt";
  const std::string never = folder / "never.txt";
  const std::string unselected = folder / "unselected.txt";
  WriteFile(twice, "third");
  WriteFile(twice + ".bak", "first");
  // The numbered backup is the newer one. Restoring takes "second" from it, moves "third" to
  // ".bak.undone" and leaves "first" in ".bak" for a further step.
  WriteFile(twice + ".bak.1", "second");
  WriteFile(once, "new");
  WriteFile(once + ".bak", "old");
  WriteFile(never, "as it was");
  WriteFile(unselected, "new");
  WriteFile(unselected + ".bak", "old");
  // The file without a backup stands between two that have one, so a restore that stopped at the
  // first failure would leave "once.txt" unrestored.
  FakeList list = ListOf({twice, never, once, unselected}, {0, 1, 2});
  // Starting from done makes the change visible: restored rows go back to waiting, while the
  // failed and the unselected row still read OK.
  for (std::size_t row = 0; row < 4; ++row) list.MarkDone(row);
  ScriptedDialogs dialogs;

  RestoreSelectedRows(list, dialogs, SystemCalls::Real());

  EXPECT_EQ(ReadFile(twice), "second");
  EXPECT_EQ(ReadFile(twice + ".bak"), "first");
  EXPECT_FALSE(Exists(twice + ".bak.1"));
  EXPECT_EQ(ReadFile(twice + ".bak.undone"), "third");
  EXPECT_EQ(ReadFile(once), "old");
  EXPECT_EQ(ReadFile(never), "as it was");
  // This file has a backup too, so only its missing selection keeps it from being restored.
  EXPECT_EQ(ReadFile(unselected), "new");
  EXPECT_EQ(list.Statuses(), (std::vector<std::string>{"待命", "OK", "待命", "OK"}));
  // Has to be an ASSERT, since the lines below index the first call and must not run on an empty
  // list.
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].kind, DialogKind::Error);
  const std::string& text = dialogs.calls[0].text;
  // Only the start, the end and the file name are checked, because the text between holds the
  // temporary folder's path.
  EXPECT_TRUE(text.starts_with("无法还原：Cannot restore file \"")) << text;
  EXPECT_NE(text.find("never.txt"), std::string::npos) << text;
  EXPECT_EQ(text.find("once.txt"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\n已还原 2 个文件")) << text;
}

TEST(RestoreRowsTest, AllRestoredIsANoticeWithTheCount) {
  TempDir folder;
  const std::string file = folder / "a.txt";
  WriteFile(file, "new");
  WriteFile(file + ".bak", "old");
  FakeList list = ListOf({file}, {0});
  ScriptedDialogs dialogs;
  RestoreSelectedRows(list, dialogs, SystemCalls::Real());
  EXPECT_EQ(ReadFile(file), "old");
  EXPECT_EQ(dialogs.calls, std::vector<DialogCall>{Notice("已还原 1 个文件")});

  // Nothing selected: nothing restored and no box.
  list.SelectPosition(-1);
  RestoreSelectedRows(list, dialogs, SystemCalls::Real());
  EXPECT_EQ(ReadFile(file), "old");
  // The calls add up over both runs, so the one counted here is the notice from the first.
  EXPECT_EQ(dialogs.calls.size(), 1u);
}

}  // namespace
}  // namespace quennow::testing
