#pragma once
// The file list as the user sees it: a report-style table that marks the
// whole current row when it has the focus, and takes files dropped on it.

#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <string>
#include <vector>

namespace quennow {

class FileListView final : public QTableView {
  Q_OBJECT

 public:
  // Dropped local files and folders, as the file system's bytes, in the
  // order of the drop.
  using DropHandler = std::function<void(std::vector<std::string>)>;

  explicit FileListView(QWidget* parent);
  ~FileListView() override;

  void SetDropHandler(DropHandler handler) { onDrop_ = std::move(handler); }

 signals:
  // The row menu is asked for at `globalPosition`: a right-click on the list
  // (which selects the row under it first, keeping a selection it is part
  // of), the menu key or Shift+F10 (at the current row).
  void RowMenuRequested(QPoint globalPosition);
  // The Delete key.
  void DeleteRequested();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Paints cells without their own focus frame: the view frames the row.
  class RowDelegate final : public QStyledItemDelegate {
   public:
    using QStyledItemDelegate::QStyledItemDelegate;

   protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
  };

  // Where a menu opened from the keyboard shows, in screen pixels.
  QPoint KeyboardMenuPosition() const;

  RowDelegate delegate_;
  DropHandler onDrop_;
};

// The local paths of a drop's URL list ("text/uri-list") as the file system's
// bytes: percent escapes decoded byte for byte, so that a name that is not
// UTF-8 keeps its bytes. URLs that are not local files are left out.
std::vector<std::string> LocalPathsOf(const QList<QUrl>& urls);

}  // namespace quennow
