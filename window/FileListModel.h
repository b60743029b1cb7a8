#pragma once
// The file list's rows (FileRows) as a Qt table model for the list view.

#include <QAbstractTableModel>
#include <string>

#include "FileRows.h"

namespace quennow {

class FileListModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { ColumnPath = 0, ColumnStatus = 1, ColumnCount = 2 };

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Appends one row with the status StatusWaiting.
  void Append(std::string path);
  void Remove(int row);
  void Clear();
  void MarkDone(std::size_t row);
  void MarkWaiting(std::size_t row);
  void MarkFailed(std::size_t row, std::string reason);
  // The row's status column shows a run's progress ("37%"); below 0, its
  // status again.
  void ShowProgress(std::size_t row, int percent);

  const FileRows& Rows() const { return rows_; }

 private:
  void StatusChanged(std::size_t row);

  FileRows rows_;
};

}  // namespace quennow
