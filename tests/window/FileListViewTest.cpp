// The file list as a drop target and as a report list under the keyboard.

#include "FileListView.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <memory>

#include "FormHarness.h"
#include "TempFolder.h"

namespace quennow::testing {
namespace {

// A drop on the list's viewport as a file manager makes it: a URL list whose
// escapes are the names' bytes, one URL a line.
void Drop(FormHarness& harness, const QByteArray& uriList, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
  QMimeData data;
  data.setData(QStringLiteral("text/uri-list"), uriList);
  QWidget& viewport = *harness.List().viewport();
  const QPointF at(10, 10);
  QDragEnterEvent enter(at.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&viewport, &enter);
  QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&viewport, &drop);
  // Taken as a copy whenever it is taken: never as a move, which would let the
  // file manager delete the originals.
  if (drop.isAccepted()) {
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
  }
}

QByteArray FileUrl(const std::string& path) {
  return "file://" + QByteArray::fromStdString(path).toPercentEncoding("/") + "\r\n";
}

TEST(FileListDropTest, DroppedFilesAreAddedInTheOrderGivenAfterTheRows) {
  TempFolder folder;
  FormHarness harness;
  harness.form->AddFileRow("first");
  const std::string b = folder.Write("b.txt", "b");
  const std::string a = folder.Write("a.txt", "a");
  const std::string bak = folder.Write("c.txt.bak", "c");

  Drop(harness, FileUrl(b) + FileUrl(a) + FileUrl(bak) + "http://example.com/x.txt\r\n");

  // a file dropped by itself is taken as given, backup name or not
  EXPECT_EQ(harness.Paths(), Strings({"first", b, a, bak}));
  EXPECT_EQ(harness.Statuses(), QStringList(4, QStringLiteral("待命")));
  EXPECT_TRUE(harness.dialogs.calls.empty());
}

TEST(FileListDropTest, DroppedFolderAddsItsTextFilesInNameOrderAndSaysWhatItLeftOut) {
  TempFolder folder;
  const std::string top = folder / "top";
  for (const char* sub : {"top", "top/b", "top/b/deep", "top/a-empty"}) ASSERT_EQ(mkdir((folder / sub).c_str(), 0700), 0);
  for (const char* name : {"top/z.txt", "top/c.txt", "top/c.txt.bak", "top/b/y.txt", "top/b/deep/x.txt", "top/b/x.bak",
                           "top/.hidden.txt"}) {
    folder.Write(name, "t");
  }
  folder.Write("top/r.pdf", "%PDF-1.4 t");
  ASSERT_EQ(symlink((folder / "top/c.txt").c_str(), (folder / "top/link.txt").c_str()), 0);
  ASSERT_EQ(mkfifo((folder / "top/fifo").c_str(), 0600), 0);
  const std::string single = folder.Write("single.txt", "s");
  FormHarness harness;

  Drop(harness, FileUrl(single) + FileUrl(top));

  EXPECT_EQ(harness.Paths(),
            Strings({single, top + "/b/deep/x.txt", top + "/b/y.txt", top + "/c.txt", top + "/z.txt"}));
  EXPECT_EQ(harness.Statuses(), QStringList(5, QStringLiteral("待命")));
  EXPECT_EQ(harness.dialogs.calls,
            std::vector<DialogCall>{Notice("文件夹中有 6 项未加入列表：隐藏的文件或文件夹 1 项，备份文件 2 项，"
                                           "非普通文件 1 项，链接 1 项，非文本文件 1 项")});
}

// A GBK name dropped from a file manager is listed readably and converted
// under its own bytes.
TEST(FileListDropTest, GbkNameIsShownReadablyAndConvertedUnderItsBytes) {
  TempFolder folder;
  const std::string gbk = folder.Write("\xD6\xD0\xCE\xC4.txt", "old \xD6\xD0");
  FormHarness harness;

  Drop(harness, FileUrl(gbk));
  ASSERT_EQ(harness.Paths(), QStringList{QString::fromStdString(folder.Path()) + QStringLiteral("/中文.txt")});
  harness.Control<QLineEdit>("Edit1").setText(QStringLiteral("old"));
  harness.Control<QLineEdit>("Edit2").setText(QStringLiteral("new"));
  ASSERT_TRUE(harness.Start());

  EXPECT_EQ(harness.Statuses(), QStringList{QStringLiteral("OK")});
  EXPECT_EQ(Content(gbk), "new \xD6\xD0");
  EXPECT_EQ(Content(gbk + ".bak"), "old \xD6\xD0");
}

// A dropped path that names nothing is listed like a named file; the run
// reports it when it gets there.
TEST(FileListDropTest, MissingPathsAreListedAsGiven) {
  TempFolder folder;
  const std::string a = folder.Write("a.txt", "a");
  FormHarness harness;
  Drop(harness, FileUrl(folder / "gone") + FileUrl(folder.Path()));
  EXPECT_EQ(harness.Paths(), Strings({folder / "gone", a}));
}

TEST(FileListDropTest, DropsOfNoLocalFileOrOfMovesOnlyAreRefused) {
  TempFolder folder;
  const std::string a = folder.Write("a.txt", "a");
  FormHarness harness;
  Drop(harness, "http://example.com/a.txt\r\n");
  Drop(harness, FileUrl(a), Qt::MoveAction);
  EXPECT_EQ(harness.Paths(), QStringList());
}

// Tabbing into the list frames the whole current row, not its first cell:
// the pixels that change with the focus reach into the status column.
TEST(FileListViewTest, FocusMarksTheWholeRow) {
  FormHarness harness;
  harness.form->AddFileRow("a.txt");
  harness.form->show();
  harness.form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(harness.form.get()));
  QTableView& list = harness.List();
  const QImage before = list.viewport()->grab().toImage();
  list.setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(list.hasFocus());
  ASSERT_EQ(list.currentIndex().row(), 0);
  const QImage after = list.viewport()->grab().toImage();
  ASSERT_EQ(before.size(), after.size());

  const QRect statusCell = list.visualRect(list.model()->index(0, 1));
  int changedInStatus = 0;
  for (int y = statusCell.top(); y <= statusCell.bottom(); ++y) {
    for (int x = statusCell.left(); x <= statusCell.right(); ++x) {
      if (before.pixel(x, y) != after.pixel(x, y)) ++changedInStatus;
    }
  }
  EXPECT_GT(changedInStatus, 0);
  // and nothing is selected by the focus alone
  EXPECT_EQ(harness.Selected(), -1);
}

}  // namespace
}  // namespace quennow::testing
