#pragma once
// The rows of the file list: each a path, kept in the engine's form and
// handed to it exactly so, and a status.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quennow {

enum class RowStatus : std::uint8_t {
  StatusWaiting,  // "待命": listed, not written by a run yet
  StatusDone,     // "OK": a run has written the file
};

// The status column's text (UTF-8).
std::string_view StatusText(RowStatus status);

class FileRows {
 public:
  std::size_t Count() const { return paths_.size(); }

  // Grows the list's storage so that the next Append cannot fail.
  void MakeRoomForOne();
  // Appends one row with the status StatusWaiting. Either the row goes in
  // whole or, when memory runs out, the list stays as it was.
  void Append(std::string path);
  void Remove(std::size_t row);
  void Clear();
  void MarkDone(std::size_t row) { statuses_[row] = RowStatus::StatusDone; }

  // The paths in row order, as a run takes them.
  std::span<const std::string> Paths() const { return paths_; }
  const std::string& Path(std::size_t row) const { return paths_[row]; }
  RowStatus Status(std::size_t row) const { return statuses_[row]; }

 private:
  // Two parallel vectors rather than one of structs, so that Paths() can hand
  // the engine a contiguous list without copying 10,000 strings.
  std::vector<std::string> paths_;
  std::vector<RowStatus> statuses_;
};

}  // namespace quennow
