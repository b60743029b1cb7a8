// The window's buttons as every front end runs them: the start button's run
// and notices, import, delete and clear with their selection rules.

#include "FormCommands.h"

#include <gtest/gtest.h>

#include <optional>

#include "AppTexts.h"
#include "CodePages.h"
#include "Failure.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"

namespace quennow::testing {
namespace {

using Paths = std::vector<std::string>;

// The list as a plain object: rows and one selected position.
class FakeList final : public FileListControl {
 public:
  const FileRows& Rows() const override { return rows; }
  void AddFileRow(std::string path) override { rows.Append(std::move(path)); }
  void RemoveRow(std::size_t position) override {
    rows.Remove(position);
    // A list view forgets the selection of a row it removes.
    if (selected == static_cast<int>(position)) selected = -1;
    if (selected > static_cast<int>(position)) --selected;
  }
  void RemoveAllRows() override {
    rows.Clear();
    selected = -1;
  }
  void MarkDone(std::size_t row) override { rows.MarkDone(row); }
  int SelectedPosition() const override { return selected; }
  void SelectPosition(int position) override { selected = position; }

  Paths AllPaths() const { return Paths(rows.Paths().begin(), rows.Paths().end()); }
  std::vector<std::string_view> Statuses() const {
    std::vector<std::string_view> statuses;
    for (std::size_t row = 0; row < rows.Count(); ++row) statuses.push_back(StatusText(rows.Status(row)));
    return statuses;
  }

  FileRows rows;
  int selected = -1;
};

const DialogCall kClear = Question(kClearQuestion, kClearQuestionCaption);
const DialogCall kNothingSelected = Notice(kNothingSelectedNotice);

enum class Command { Import, Delete, Clear };

struct ListCase {
  const char* name;
  Paths rows;                                  // the list before the command
  int selected;                                // -1: no row selected
  Command command;
  std::optional<bool> answer;                  // the answer to the clear question
  std::optional<std::optional<Paths>> choice;  // the import dialog's result; inner nullopt = cancel
  Paths expectedRows;
  int expectedSelected;
  std::vector<DialogCall> expectedCalls;
};

class ListCommandTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListCommandTest, ChangesRowsAndSelectionAsTheUserExpects) {
  const ListCase& c = GetParam();
  FakeList list;
  ScriptedDialogs dialogs;
  for (const std::string& row : c.rows) list.AddFileRow(row);
  list.selected = c.selected;
  if (c.answer) dialogs.answers.push_back(*c.answer);
  if (c.choice) dialogs.choices.push_back(*c.choice);

  switch (c.command) {
    case Command::Import: ImportFiles(list, dialogs); break;
    case Command::Delete: DeleteSelectedRow(list, dialogs); break;
    case Command::Clear: ClearAllRows(list, dialogs); break;
  }

  EXPECT_EQ(list.AllPaths(), c.expectedRows);
  EXPECT_EQ(list.Statuses(), std::vector<std::string_view>(c.expectedRows.size(), "待命"));
  EXPECT_EQ(list.selected, c.expectedSelected);
  EXPECT_EQ(dialogs.calls, c.expectedCalls);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ListCommandTest,
    ::testing::Values(
        ListCase{"DeleteFirst", {"A", "B", "C", "D"}, 0, Command::Delete, {}, {}, {"B", "C", "D"}, 0, {}},
        // the row that followed the deleted one takes its place and its selection
        ListCase{"DeleteMiddle", {"A", "B", "C", "D"}, 1, Command::Delete, {}, {}, {"A", "C", "D"}, 1, {}},
        ListCase{"DeleteLastSelectsNewLast", {"A", "B", "C"}, 2, Command::Delete, {}, {}, {"A", "B"}, 1, {}},
        ListCase{"DeleteOnlyRow", {"A"}, 0, Command::Delete, {}, {}, {}, -1, {}},
        ListCase{"DeleteDuplicateRemovesOnlyTheSelectedOne", {"A", "A", "A"}, 1, Command::Delete, {}, {},
                 {"A", "A"}, 1, {}},
        ListCase{"DeleteNothingSelected", {"A", "B"}, -1, Command::Delete, {}, {}, {"A", "B"}, -1, {kNothingSelected}},
        ListCase{"DeleteOnEmptyList", {}, -1, Command::Delete, {}, {}, {}, -1, {kNothingSelected}},
        ListCase{"ClearAnsweredYes", {"A", "B", "C"}, 1, Command::Clear, true, {}, {}, -1, {kClear}},
        ListCase{"ClearAnsweredNo", {"A", "B", "C"}, 1, Command::Clear, false, {}, {"A", "B", "C"}, 1, {kClear}},
        ListCase{"ClearEmptyListStillAsks", {}, -1, Command::Clear, true, {}, {}, -1, {kClear}},
        ListCase{"ImportCancelled", {"A"}, 0, Command::Import, {}, std::optional<Paths>(), {"A"}, 0, {kImportDialog}},
        ListCase{"ImportOne", {"A"}, 0, Command::Import, {}, Paths{"/d/x.txt"}, {"A", "/d/x.txt"}, 0, {kImportDialog}},
        ListCase{"ImportThreeInDialogOrder", {"A"}, -1, Command::Import, {}, Paths{"/d/c.txt", "/d/a.txt", "/d/b.txt"},
                 {"A", "/d/c.txt", "/d/a.txt", "/d/b.txt"}, -1, {kImportDialog}},
        ListCase{"ImportAlreadyListedAddsASecondRow", {"/d/x.txt"}, -1, Command::Import, {}, Paths{"/d/x.txt"},
                 {"/d/x.txt", "/d/x.txt"}, -1, {kImportDialog}},
        ListCase{"ImportConfirmedWithNoFiles", {"A"}, -1, Command::Import, {}, Paths{}, {"A"}, -1, {kImportDialog}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartConversionTest, AnEmptyListGetsTheImportNoticeAndTouchesNothing) {
  FakeList list;
  ScriptedDialogs dialogs;
  // Even a text the code page cannot hold is not looked at.
  StartConversion(Gbk(), list, {u"\u0E01", u"x", 2}, dialogs);
  EXPECT_EQ(dialogs.calls, std::vector<DialogCall>{Notice(kEmptyListNotice)});
}

struct RunCase {
  const char* name;
  int formatIndex;
  std::string content;   // of each of the two files, before
  std::string expected;  // after
};

class StartConversionRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(StartConversionRunTest, ConvertsEveryRowMarksItAndSaysSo) {
  TempDir folder;
  FakeList list;
  ScriptedDialogs dialogs;
  for (const char* name : {"a.txt", "b.txt"}) {
    WriteFile(folder / name, GetParam().content);
    list.AddFileRow(folder / name);
  }
  list.selected = 1;

  StartConversion(Gbk(), list, {u"中", u"文", GetParam().formatIndex}, dialogs);

  for (const char* name : {"a.txt", "b.txt"}) {
    EXPECT_EQ(ReadFile(folder / name), GetParam().expected) << name;
    EXPECT_EQ(ReadFile(folder / name + ".bak"), GetParam().content) << name;
  }
  EXPECT_EQ(list.Statuses(), (std::vector<std::string_view>{"OK", "OK"}));
  EXPECT_EQ(list.selected, 1);
  EXPECT_EQ(dialogs.calls, std::vector<DialogCall>{Notice(kRunFinishedNotice)});
}

INSTANTIATE_TEST_SUITE_P(
    Formats, StartConversionRunTest,
    ::testing::Values(RunCase{"Keep", 0, "\xD6\xD0\xB9\xFA", "\xCE\xC4\xB9\xFA"},                 // GBK 中国 -> 文国
                      RunCase{"Gbk", 1, "\xE4\xB8\xAD\xE5\x9B\xBD", "\xCE\xC4\xB9\xFA"},          // UTF-8 -> GBK
                      RunCase{"Utf8", 2, "\xD6\xD0\xB9\xFA", "\xE6\x96\x87\xE5\x9B\xBD"}),       // GBK -> UTF-8
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartConversionTest, TheFirstFailureEndsTheRunWithoutANotice) {
  TempDir folder;
  FakeList list;
  ScriptedDialogs dialogs;
  WriteFile(folder / "a.txt", "a");
  WriteFile(folder / "c.txt", "c");
  for (const char* name : {"a.txt", "missing.txt", "c.txt"}) list.AddFileRow(folder / name);

  EXPECT_THROW(StartConversion(Gbk(), list, {u"a", u"b", 0}, dialogs), Failure);

  EXPECT_EQ(list.Statuses(), (std::vector<std::string_view>{"OK", "待命", "待命"}));
  EXPECT_EQ(ReadFile(folder / "a.txt"), "b");
  EXPECT_EQ(ReadFile(folder / "c.txt"), "c");
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST(StartConversionTest, ATypedCharacterOutsideTheCodePageIsRefusedBeforeAnyFile) {
  TempDir folder;
  FakeList list;
  ScriptedDialogs dialogs;
  WriteFile(folder / "a.txt", "a");
  list.AddFileRow(folder / "a.txt");

  try {
    StartConversion(Gbk(), list, {u"a", u"\u0E01", 0}, dialogs);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& e) {
    EXPECT_STREQ(e.what(), "替换后字符中含有代码页 936 无法表示的字符 U+0E01");
  }
  EXPECT_FALSE(Exists(folder / "a.txt.bak"));
  EXPECT_EQ(list.Statuses(), std::vector<std::string_view>{"待命"});
}

}  // namespace
}  // namespace quennow::testing
