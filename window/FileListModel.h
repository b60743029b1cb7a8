#pragma once
// The rows of the file list: each a path, kept as the file system's bytes and
// handed to the engine exactly so, and a status.

#include <QAbstractTableModel>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quennow {

enum class RowStatus : std::uint8_t {
  StatusWaiting,  // "待命": listed, not written by a run yet
  StatusDone,     // "OK": a run has written the file
};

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

  // The paths in row order, as a run takes them.
  std::span<const std::string> Paths() const { return paths_; }
  RowStatus Status(std::size_t row) const { return statuses_[row]; }

 private:
  // Two parallel vectors rather than one of structs, so that Paths() can hand
  // the engine a contiguous list without copying 10,000 strings.
  std::vector<std::string> paths_;
  std::vector<RowStatus> statuses_;
};

}  // namespace quennow
