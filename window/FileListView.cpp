#include "FileListView.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QUrl>

namespace quennow {

std::vector<std::string> LocalPathsOf(const QList<QUrl>& urls) {
  std::vector<std::string> paths;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    // The encoded form keeps escapes of bytes that are not UTF-8 as they
    // came; decoding them here gives the name's own bytes.
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!bytes.isEmpty()) paths.emplace_back(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  }
  return paths;
}

void FileListView::RowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  option->state &= ~QStyle::State_HasFocus;
}

FileListView::FileListView(QWidget* parent) : QTableView(parent) {
  setItemDelegate(&delegate_);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DropOnly);
  setDropIndicatorShown(false);
}

FileListView::~FileListView() {
  // The view still speaks to its delegate while it is taken apart: let go of
  // it before the member goes.
  setItemDelegate(nullptr);
}

void FileListView::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  const QModelIndex current = currentIndex();
  if (!hasFocus() || !current.isValid() || model() == nullptr) return;
  // One focus frame around the whole current row, as a report list has it.
  const int lastColumn = model()->columnCount() - 1;
  const QRect row = visualRect(current.siblingAtColumn(0)).united(visualRect(current.siblingAtColumn(lastColumn)));
  QStyleOptionFocusRect frame;
  frame.initFrom(this);
  frame.rect = row;
  frame.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
  frame.backgroundColor = palette().color(selectionModel()->isRowSelected(current.row(), {}) ? QPalette::Highlight
                                                                                               : QPalette::Base);
  QPainter painter(viewport());
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}

void FileListView::contextMenuEvent(QContextMenuEvent* event) {
  if (event->reason() == QContextMenuEvent::Mouse) {
    // The press before it has selected the row under the pointer; below the
    // last row there is nothing for the menu to act on.
    if (!indexAt(viewport()->mapFromGlobal(event->globalPos())).isValid()) return;
    emit RowMenuRequested(event->globalPos());
    return;
  }
  emit RowMenuRequested(KeyboardMenuPosition());
}

QPoint FileListView::KeyboardMenuPosition() const {
  // Under the current row's start, as a report list opens it from the keys;
  // the list's top corner when no row is current.
  const QModelIndex current = currentIndex();
  const QRect row = current.isValid() ? visualRect(current.siblingAtColumn(0)) : QRect();
  const QPoint at = row.isValid() ? row.bottomLeft() + QPoint(8, 0) : QPoint(8, 8);
  return viewport()->mapToGlobal(at);
}

void FileListView::keyPressEvent(QKeyEvent* event) {
  const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
  if (event->key() == Qt::Key_Menu || shiftF10) {
    emit RowMenuRequested(KeyboardMenuPosition());
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
    emit DeleteRequested();
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

namespace {

// Local files offered for copying. The drop is always taken as a copy: a
// move accepted here would let the file manager delete the originals.
bool TakeAsCopy(QDropEvent& event) {
  if (!(event.possibleActions() & Qt::CopyAction) || !event.mimeData()->hasUrls() ||
      LocalPathsOf(event.mimeData()->urls()).empty()) {
    event.ignore();
    return false;
  }
  event.setDropAction(Qt::CopyAction);
  event.accept();
  return true;
}

}  // namespace

void FileListView::dragEnterEvent(QDragEnterEvent* event) { TakeAsCopy(*event); }

void FileListView::dragMoveEvent(QDragMoveEvent* event) { TakeAsCopy(*event); }

void FileListView::dropEvent(QDropEvent* event) {
  if (!TakeAsCopy(*event)) return;
  if (onDrop_) onDrop_(LocalPathsOf(event->mimeData()->urls()));
}

}  // namespace quennow
