#pragma once
// The rows of the file list: each a path, kept in the engine's form and
// handed to it exactly so, and a status.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quennow {

enum class RowStatus : std::uint8_t {
  StatusWaiting,  // "待命": listed, not written by a run yet
  StatusDone,     // "OK": a run has written the file
  StatusFailed,   // "失败": a run could not do the file; the row keeps the reason
};

// The status column's text (UTF-8).
std::string_view StatusText(RowStatus status);

// A failed file's reason as a row shows it: a clause in the user's words
// (打不开文件, 无法写入文件, 编码不明, 无法转换, 不是文本文件, 转换失败), then the
// system's exact text.
std::string FailedRowReason(const std::string& message);

// How far a run has come in one file, in whole per cent, as its status
// column shows it while the file is being written ("37%").
std::string ProgressText(int percent);

class FileRows {
 public:
  std::size_t Count() const { return paths_.size(); }

  // Grows the list's storage so that the next Append cannot fail.
  void MakeRoomForOne();
  // What tells the file at `path` from others (FileIdentity.h; the path's
  // own text for a file that cannot be looked at), when no row holds that
  // file yet, however named; nothing when one does. A file listed twice
  // would be replaced twice.
  std::optional<std::string> NewFileIdentity(const std::string& path) const;
  // Appends one row with the status StatusWaiting; `identity` is
  // NewFileIdentity's. Either the row goes in whole or, when memory runs
  // out, the list stays as it was.
  void Append(std::string path, std::string identity);
  // Both at once: false, and nothing added, when a row holds the file.
  bool Append(std::string path);
  void Remove(std::size_t row);
  void Clear();
  void MarkWaiting(std::size_t row) {
    statuses_[row] = RowStatus::StatusWaiting;
    reasons_[row].clear();
  }
  void MarkDone(std::size_t row) {
    statuses_[row] = RowStatus::StatusDone;
    reasons_[row].clear();
  }
  // `reason`: FailedRowReason's text, shown on the row's tooltip and on a
  // double-click.
  void MarkFailed(std::size_t row, std::string reason) {
    statuses_[row] = RowStatus::StatusFailed;
    reasons_[row] = std::move(reason);
  }
  // Why the row's file failed; empty unless it did.
  const std::string& Reason(std::size_t row) const { return reasons_[row]; }
  // One row at a time may show a run's progress through its file in place
  // of its status; a percent below 0 takes it away again.
  void ShowProgress(std::size_t row, int percent);
  // What the status column shows for the row: its progress, else its status.
  std::string StatusColumn(std::size_t row) const;

  // The paths in row order, as a run takes them.
  std::span<const std::string> Paths() const { return paths_; }
  const std::string& Path(std::size_t row) const { return paths_[row]; }
  RowStatus Status(std::size_t row) const { return statuses_[row]; }

 private:
  // Two parallel vectors rather than one of structs, so that Paths() can hand
  // the engine a contiguous list without copying 10,000 strings.
  std::vector<std::string> paths_;
  std::vector<RowStatus> statuses_;
  std::vector<std::string> identities_;
  std::vector<std::string> reasons_;
  std::unordered_set<std::string> held_;  // identities_, for lookups
  static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);
  std::size_t progressRow_ = kNoRow;
  int progressPercent_ = 0;
};

}  // namespace quennow
