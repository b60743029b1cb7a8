// The three list commands in the Qt window: import (Button6), delete (m_del),
// clear (m_delall).

#include <gtest/gtest.h>

#include "FormHarness.h"
#include "TempFolder.h"

namespace quennow::testing {
namespace {

using Paths = std::vector<std::string>;

// The rules of the three commands are tested in the shared layer
// (tests/ui/FormCommandsTest.cpp); these check that the Qt window's buttons,
// list and selection carry them out.

TEST(ListCommandsTest, ClearAsksAndEmptiesTheList) {
  FormHarness harness;
  for (const char* row : {"A", "B"}) harness.form->AddFileRow(row);
  harness.Select(1);
  harness.dialogs.answers.push_back(true);
  harness.Click("m_delall");
  EXPECT_EQ(harness.Paths(), QStringList());
  EXPECT_EQ(harness.Selected(), -1);
  EXPECT_EQ(harness.dialogs.calls, std::vector<DialogCall>{Question("确定要清空列表？？", "转换替换")});
}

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
  ASSERT_TRUE(harness.Start());
  ASSERT_EQ(harness.Statuses(), QStringList{QStringLiteral("OK")});
  harness.dialogs.choices.push_back(Paths{folder / "b.txt"});

  harness.Click("Button6");

  EXPECT_EQ(harness.Paths(), Strings({folder / "a.txt", folder / "b.txt"}));
  EXPECT_EQ(harness.Statuses(), (QStringList{QStringLiteral("OK"), QStringLiteral("待命")}));
}

}  // namespace
}  // namespace quennow::testing
