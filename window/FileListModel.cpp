#include "FileListModel.h"

#include "ReadableName.h"

namespace quennow {

int FileListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.Count());
}

int FileListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant FileListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto row = static_cast<std::size_t>(index.row());
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  if (role == Qt::ToolTipRole && rows_.Status(row) == RowStatus::StatusFailed) {
    // Why it failed, one hover away on either cell.
    const std::string& reason = rows_.Reason(row);
    return QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size()));
  }
  if (index.column() == ColumnPath) {
    // Shown in a readable form; the stored bytes are what a run opens.
    return ReadablePath(rows_.Path(row));
  }
  if (index.column() == ColumnStatus && role == Qt::DisplayRole) {
    const std::string text = rows_.StatusColumn(row);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  }
  return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section == ColumnPath) return QStringLiteral("文件路径");
  if (section == ColumnStatus) return QStringLiteral("状态");
  return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
  // Selectable but never editable.
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void FileListModel::Append(std::string path) {
  // Room is made before the views hear of the row, so that running out of
  // memory leaves the model as it was instead of half-announced.
  std::optional<std::string> identity = rows_.NewFileIdentity(path);
  if (!identity) return;  // the file is listed already
  rows_.MakeRoomForOne();
  const int row = rowCount();
  beginInsertRows(QModelIndex(), row, row);
  rows_.Append(std::move(path), std::move(*identity));
  endInsertRows();
}

void FileListModel::Remove(int row) {
  beginRemoveRows(QModelIndex(), row, row);
  rows_.Remove(static_cast<std::size_t>(row));
  endRemoveRows();
}

void FileListModel::Clear() {
  if (rows_.Count() == 0) return;
  beginRemoveRows(QModelIndex(), 0, rowCount() - 1);
  rows_.Clear();
  endRemoveRows();
}

void FileListModel::MarkDone(std::size_t row) {
  rows_.MarkDone(row);
  StatusChanged(row);
}

void FileListModel::MarkWaiting(std::size_t row) {
  rows_.MarkWaiting(row);
  StatusChanged(row);
}

void FileListModel::MarkFailed(std::size_t row, std::string reason) {
  rows_.MarkFailed(row, std::move(reason));
  StatusChanged(row);
}

void FileListModel::ShowProgress(std::size_t row, int percent) {
  rows_.ShowProgress(row, percent);
  StatusChanged(row);
}

void FileListModel::StatusChanged(std::size_t row) {
  const QModelIndex cell = index(static_cast<int>(row), ColumnStatus);
  // Only schedules a repaint of one cell.
  emit dataChanged(cell, cell, {Qt::DisplayRole});
}

}  // namespace quennow
