// The list buttons as every front end runs them: import, delete and clear
// with their selection rules.

#include "FormCommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "AppTexts.h"
#include "FakeList.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"

namespace quennow::testing {
namespace {

using Paths = std::vector<std::string>;
using testing::TempDir;
using testing::WriteFile;

const DialogCall kClear = Question(kClearQuestion, kClearQuestionCaption);
const DialogCall kNothingSelected = Notice(kNothingSelectedNotice);

enum class Command { Import, Delete, Clear };

struct ListCase {
  const char* name;
  Paths rows;                                  // the list before the command
  int selected;                                // -1: no row selected
  Command command;
  std::optional<bool> answer;                  // the answer to the clear question
  // The outer level says whether a result is scripted at all. {} leaves it empty,
  // std::optional<Paths>() fills it with a cancel, and Paths{} fills it with a confirmed but empty
  // choice.
  std::optional<std::optional<Paths>> choice;  // the import dialog's result; inner nullopt = cancel
  Paths expectedRows;
  // As FakeList::Selected reports it, so -1 means that no row is selected.
  int expectedSelected;
  std::vector<DialogCall> expectedCalls;
};

class ListCommandTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListCommandTest, ChangesRowsAndSelectionAsTheUserExpects) {
  const ListCase& c = GetParam();
  FakeList list;
  ScriptedDialogs dialogs;
  for (const std::string& row : c.rows) list.AddFileRow(row);
  list.SelectPosition(c.selected);
  // Tests whether an answer is present, not its value: a scripted "no" (false) is queued too. The
  // same goes for a cancelled choice on the next line.
  if (c.answer) dialogs.answers.push_back(*c.answer);
  if (c.choice) dialogs.choices.push_back(*c.choice);

  switch (c.command) {
    case Command::Import: ImportFiles(list, dialogs); break;
    case Command::Delete: DeleteSelectedRow(list, dialogs); break;
    case Command::Clear: ClearAllRows(list, dialogs); break;
  }

  EXPECT_EQ(list.AllPaths(), c.expectedRows);
  // Rows that stay and rows just imported must all read as waiting. The parentheses make this one
  // status per expected row; braces would not mean a count.
  EXPECT_EQ(list.Statuses(), std::vector<std::string>(c.expectedRows.size(), "待命"));
  EXPECT_EQ(list.Selected(), c.expectedSelected);
  // Compares the complete record, so a box shown in a case that expects none fails here even when
  // rows and selection are right.
  EXPECT_EQ(dialogs.calls, c.expectedCalls);
}

// FakeList drops the selection of a removed row, so the position expected after a delete has to be
// set by the command itself. Deleting position 2 of A, B, C leaves no row there, so the selection
// falls back to 1; deleting the only row leaves -1. An import leaves the selection where it was,
// and answering no to the clear question keeps both rows and selection.
INSTANTIATE_TEST_SUITE_P(
    Commands, ListCommandTest,
    ::testing::Values(
        ListCase{"DeleteFirst", {"A", "B", "C", "D"}, 0, Command::Delete, {}, {}, {"B", "C", "D"}, 0, {}},
        // the row that followed the deleted one takes its place and its selection
        ListCase{"DeleteMiddle", {"A", "B", "C", "D"}, 1, Command::Delete, {}, {}, {"A", "C", "D"}, 1, {}},
        ListCase{"DeleteLastSelectsNewLast", {"A", "B", "C"}, 2, Command::Delete, {}, {}, {"A", "B"}, 1, {}},
        ListCase{"DeleteOnlyRow", {"A"}, 0, Command::Delete, {}, {}, {}, -1, {}},
        ListCase{"DeleteNothingSelected", {"A", "B"}, -1, Command::Delete, {}, {}, {"A", "B"}, -1, {kNothingSelected}},
        ListCase{"DeleteOnEmptyList", {}, -1, Command::Delete, {}, {}, {}, -1, {kNothingSelected}},
        ListCase{"ClearAnsweredYes", {"A", "B", "C"}, 1, Command::Clear, true, {}, {}, -1, {kClear}},
        ListCase{"ClearAnsweredNo", {"A", "B", "C"}, 1, Command::Clear, false, {}, {"A", "B", "C"}, 1, {kClear}},
        ListCase{"ClearEmptyListStillAsks", {}, -1, Command::Clear, true, {}, {}, -1, {kClear}},
        ListCase{"ImportCancelled", {"A"}, 0, Command::Import, {}, std::optional<Paths>(), {"A"}, 0, {kImportDialog}},
        ListCase{"ImportOne", {"A"}, 0, Command::Import, {}, Paths{"/d/x.txt"}, {"A", "/d/x.txt"}, 0, {kImportDialog}},
        ListCase{"ImportThreeInDialogOrder", {"A"}, -1, Command::Import, {}, Paths{"/d/c.txt", "/d/a.txt", "/d/b.txt"},
                 {"A", "/d/c.txt", "/d/a.txt", "/d/b.txt"}, -1, {kImportDialog}},
        // a second row would have the file replaced twice in one run
        ListCase{"ImportAlreadyListedAddsNoSecondRow", {"/d/x.txt"}, -1, Command::Import, {}, Paths{"/d/x.txt"},
                 {"/d/x.txt"}, -1, {kImportDialog}},
        ListCase{"ImportConfirmedWithNoFiles", {"A"}, -1, Command::Import, {}, Paths{}, {"A"}, -1, {kImportDialog}}),
    [](const auto& info) { return std::string(info.param.name); });

// However a file is named, it is listed once; a row removed frees its file.
TEST(FileRowsTest, AFileIsListedOnceHoweverItIsNamed) {
  // Real files are needed here, because two hard-linked names can be matched only through the file
  // on disk, not by comparing or tidying the paths.
  TempDir dir;
  // The folder "sub" has to exist, or "d/sub/../x.txt" could not be resolved through the file
  // system on every platform.
  std::filesystem::create_directories(dir.Path() / "d" / "sub");
  WriteFile(dir / "d/x.txt", "x");
  std::filesystem::create_hard_link(dir.Path() / "d" / "x.txt", dir.Path() / "d" / "linked.txt");
  FakeList list;
  // Seven names give three rows. The first four reach the same file, which stays listed under the
  // first name given. The missing files have nothing on disk to compare, so the repeated name is
  // what makes the second "d/missing.txt" a duplicate.
  for (const char* name : {"d/x.txt", "d/sub/../x.txt", "d/./x.txt", "d/linked.txt", "d/missing.txt",
                           "d/missing.txt", "d/other-missing.txt"}) {
    list.AddFileRow(dir / name);
  }
  EXPECT_EQ(list.AllPaths(), (Paths{dir / "d/x.txt", dir / "d/missing.txt", dir / "d/other-missing.txt"}));
  list.RemoveRow(0);
  // Refused while "d/x.txt" was listed, the link is now accepted, under its own name and at the
  // end. A list that kept the removed file's identity would still turn it away.
  list.AddFileRow(dir / "d/linked.txt");
  EXPECT_EQ(list.AllPaths(), (Paths{dir / "d/missing.txt", dir / "d/other-missing.txt", dir / "d/linked.txt"}));
  list.RemoveAllRows();
  // Clearing has to forget the known files along with the rows, or this name would be taken for a
  // duplicate and the list would stay empty.
  list.AddFileRow(dir / "d/missing.txt");
  EXPECT_EQ(list.AllPaths(), (Paths{dir / "d/missing.txt"}));
}

}  // namespace
}  // namespace quennow::testing
