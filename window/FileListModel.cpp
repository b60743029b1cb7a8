#include "FileListModel.h"

#include "ReadableName.h"

namespace quennow {

int FileListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(paths_.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant FileListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto row = static_cast<std::size_t>(index.row());
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  if (index.column() == ColumnPath) {
    // Shown in a readable form; the bytes in paths_ are what a run opens.
    return ReadablePath(paths_[row]);
  }
  if (index.column() == ColumnStatus && role == Qt::DisplayRole) {
    return statuses_[row] == RowStatus::StatusDone ? QStringLiteral("OK") : QStringLiteral("待命");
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
  // Grow both vectors before the views hear of the row, so that running out
  // of memory leaves the model as it was instead of half-announced.
  if (paths_.size() == paths_.capacity()) paths_.reserve(paths_.size() * 2 + 16);
  statuses_.reserve(paths_.capacity());
  const int row = rowCount();
  beginInsertRows(QModelIndex(), row, row);
  paths_.push_back(std::move(path));
  statuses_.push_back(RowStatus::StatusWaiting);
  endInsertRows();
}

void FileListModel::Remove(int row) {
  beginRemoveRows(QModelIndex(), row, row);
  paths_.erase(paths_.begin() + row);
  statuses_.erase(statuses_.begin() + row);
  endRemoveRows();
}

void FileListModel::Clear() {
  if (paths_.empty()) return;
  beginRemoveRows(QModelIndex(), 0, rowCount() - 1);
  paths_.clear();
  statuses_.clear();
  endRemoveRows();
}

void FileListModel::MarkDone(std::size_t row) {
  statuses_[row] = RowStatus::StatusDone;
  const QModelIndex cell = index(static_cast<int>(row), ColumnStatus);
  // Only schedules a repaint of one cell: the view paints after the run.
  emit dataChanged(cell, cell, {Qt::DisplayRole});
}

}  // namespace quennow
