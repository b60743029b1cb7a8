#pragma once
// The file list as a plain object for the shared commands: rows, one
// selected position, and the rows a run asked to keep in view.

#include <set>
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
    // A list view forgets the selection of a row it removes; the rows after
    // it keep theirs as they move up.
    std::set<std::size_t> moved;
    for (const std::size_t row : selection) {
      if (row != position) moved.insert(row > position ? row - 1 : row);
    }
    selection = std::move(moved);
  }
  void RemoveAllRows() override {
    rows.Clear();
    selection.clear();
  }
  void MarkDone(std::size_t row) override { rows.MarkDone(row); }
  void MarkWaiting(std::size_t row) override { rows.MarkWaiting(row); }
  void MarkFailed(std::size_t row, std::string reason) override { rows.MarkFailed(row, std::move(reason)); }
  void ShowProgress(std::size_t row, int percent) override { rows.ShowProgress(row, percent); }
  void ShowRow(std::size_t row) override { rowsShown.push_back(row); }
  std::vector<std::size_t> SelectedPositions() const override { return {selection.begin(), selection.end()}; }
  void SelectPosition(int position) override {
    selection.clear();
    if (position >= 0) selection.insert(static_cast<std::size_t>(position));
  }
  // The one selected row, -1 for none, -2 for several.
  int Selected() const {
    if (selection.size() > 1) return -2;
    return selection.empty() ? -1 : static_cast<int>(*selection.begin());
  }

  std::vector<std::string> AllPaths() const { return {rows.Paths().begin(), rows.Paths().end()}; }
  // The status column of every row, as the user reads it.
  std::vector<std::string> Statuses() const {
    std::vector<std::string> statuses;
    for (std::size_t row = 0; row < rows.Count(); ++row) statuses.push_back(rows.StatusColumn(row));
    return statuses;
  }

  FileRows rows;
  std::set<std::size_t> selection;
  std::vector<std::size_t> rowsShown;
};

}  // namespace quennow::testing
