#pragma once
// The file list as a plain object for the shared commands: rows, one
// selected position, and the rows a run asked to keep in view.

#include <string>
#include <vector>

#include "FormCommands.h"

namespace quennow::testing {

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
  void MarkFailed(std::size_t row, std::string reason) override { rows.MarkFailed(row, std::move(reason)); }
  void ShowProgress(std::size_t row, int percent) override { rows.ShowProgress(row, percent); }
  void ShowRow(std::size_t row) override { rowsShown.push_back(row); }
  int SelectedPosition() const override { return selected; }
  void SelectPosition(int position) override { selected = position; }

  std::vector<std::string> AllPaths() const { return {rows.Paths().begin(), rows.Paths().end()}; }
  // The status column of every row, as the user reads it.
  std::vector<std::string> Statuses() const {
    std::vector<std::string> statuses;
    for (std::size_t row = 0; row < rows.Count(); ++row) statuses.push_back(rows.StatusColumn(row));
    return statuses;
  }

  FileRows rows;
  int selected = -1;
  std::vector<std::size_t> rowsShown;
};

}  // namespace quennow::testing
