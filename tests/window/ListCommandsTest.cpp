// The three list commands: import (Button6), delete (m_del), clear (m_delall).

#include <gtest/gtest.h>

#include <optional>

#include "FormHarness.h"
#include "TempFolder.h"

namespace quennow::testing {
namespace {

using Paths = std::vector<std::string>;

const DialogCall kImportDialog{DialogKind::ChooseFiles, QStringLiteral("导入TXT文件"), QStringLiteral("*.* (*)")};
const DialogCall kClearQuestion = Question("确定要清空列表？？", "转换替换");
const DialogCall kNothingSelected = Notice("请选择要删除的文件");

struct ListCase {
  const char* name;
  Paths rows;                                  // the list before the command
  int selected;                                // -1: no row selected
  const char* button;
  std::optional<bool> answer;                  // the answer to the clear question
  std::optional<std::optional<Paths>> choice;  // the import dialog's result; inner nullopt = cancel
  Paths expectedRows;
  int expectedSelected;
  std::vector<DialogCall> expectedCalls;
};

class ListCommandTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListCommandTest, ChangesRowsAndSelectionAsTheUserExpects) {
  const ListCase& c = GetParam();
  FormHarness harness;
  for (const std::string& row : c.rows) harness.form->AddFileRow(row);
  if (c.selected >= 0) harness.Select(c.selected);
  if (c.answer) harness.dialogs.answers.push_back(*c.answer);
  if (c.choice) harness.dialogs.choices.push_back(*c.choice);

  harness.Click(c.button);

  EXPECT_EQ(harness.Paths(), Strings(c.expectedRows));
  EXPECT_EQ(harness.Statuses(), QStringList(static_cast<qsizetype>(c.expectedRows.size()), QStringLiteral("待命")));
  EXPECT_EQ(harness.Selected(), c.expectedSelected);
  EXPECT_EQ(harness.dialogs.calls, c.expectedCalls);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ListCommandTest,
    ::testing::Values(
        ListCase{"DeleteFirst", {"A", "B", "C", "D"}, 0, "m_del", {}, {}, {"B", "C", "D"}, 0, {}},
        // the row that followed the deleted one takes its place and its selection
        ListCase{"DeleteMiddle", {"A", "B", "C", "D"}, 1, "m_del", {}, {}, {"A", "C", "D"}, 1, {}},
        ListCase{"DeleteLastSelectsNewLast", {"A", "B", "C"}, 2, "m_del", {}, {}, {"A", "B"}, 1, {}},
        ListCase{"DeleteOnlyRow", {"A"}, 0, "m_del", {}, {}, {}, -1, {}},
        ListCase{"DeleteDuplicateRemovesOnlyTheSelectedOne", {"A", "A", "A"}, 1, "m_del", {}, {}, {"A", "A"}, 1, {}},
        ListCase{"DeleteNothingSelected", {"A", "B"}, -1, "m_del", {}, {}, {"A", "B"}, -1, {kNothingSelected}},
        ListCase{"DeleteOnEmptyList", {}, -1, "m_del", {}, {}, {}, -1, {kNothingSelected}},
        ListCase{"ClearAnsweredYes", {"A", "B", "C"}, 1, "m_delall", true, {}, {}, -1, {kClearQuestion}},
        ListCase{"ClearAnsweredNo", {"A", "B", "C"}, 1, "m_delall", false, {}, {"A", "B", "C"}, 1, {kClearQuestion}},
        ListCase{"ClearEmptyListStillAsks", {}, -1, "m_delall", true, {}, {}, -1, {kClearQuestion}},
        ListCase{"ImportCancelled", {"A"}, 0, "Button6", {}, std::optional<Paths>(), {"A"}, 0, {kImportDialog}},
        ListCase{"ImportOne", {"A"}, 0, "Button6", {}, Paths{"/d/x.txt"}, {"A", "/d/x.txt"}, 0, {kImportDialog}},
        ListCase{"ImportThreeInDialogOrder",
                 {"A"}, -1, "Button6", {}, Paths{"/d/c.txt", "/d/a.txt", "/d/b.txt"},
                 {"A", "/d/c.txt", "/d/a.txt", "/d/b.txt"}, -1, {kImportDialog}},
        ListCase{"ImportAlreadyListedAddsASecondRow", {"/d/x.txt"}, -1, "Button6", {}, Paths{"/d/x.txt"},
                 {"/d/x.txt", "/d/x.txt"}, -1, {kImportDialog}},
        ListCase{"ImportConfirmedWithNoFiles", {"A"}, -1, "Button6", {}, Paths{}, {"A"}, -1, {kImportDialog}}),
    [](const auto& info) { return std::string(info.param.name); });

// Pressing "删除" again deletes the row now selected: successive rows go.
TEST(ListCommandsTest, RepeatedDeletesWalkDownTheList) {
  FormHarness harness;
  for (const char* row : {"A", "B", "C", "D"}) harness.form->AddFileRow(row);
  harness.Select(1);
  harness.Click("m_del");
  harness.Click("m_del");
  EXPECT_EQ(harness.Paths(), (QStringList{QStringLiteral("A"), QStringLiteral("D")}));
  harness.Click("m_del");
  harness.Click("m_del");
  EXPECT_EQ(harness.Paths(), QStringList());
  EXPECT_TRUE(harness.dialogs.calls.empty());
}

TEST(ListCommandsTest, ImportKeepsTheStatusesOfRowsAlreadyConverted) {
  TempFolder folder;
  FormHarness harness;
  harness.form->AddFileRow(folder.Write("a.txt", "a"));
  harness.Click("Button1");
  ASSERT_EQ(harness.Statuses(), QStringList{QStringLiteral("OK")});
  harness.dialogs.choices.push_back(Paths{folder / "b.txt"});

  harness.Click("Button6");

  EXPECT_EQ(harness.Paths(), Strings({folder / "a.txt", folder / "b.txt"}));
  EXPECT_EQ(harness.Statuses(), (QStringList{QStringLiteral("OK"), QStringLiteral("待命")}));
}

}  // namespace
}  // namespace quennow::testing
