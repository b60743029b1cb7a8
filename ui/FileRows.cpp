#include "FileRows.h"

namespace quennow {

std::string_view StatusText(RowStatus status) { return status == RowStatus::StatusDone ? "OK" : "待命"; }

std::string ProgressText(int percent) { return std::to_string(percent) + "%"; }

void FileRows::ShowProgress(std::size_t row, int percent) {
  progressRow_ = percent < 0 ? kNoRow : row;
  progressPercent_ = percent;
}

std::string FileRows::StatusColumn(std::size_t row) const {
  if (row == progressRow_) return ProgressText(progressPercent_);
  return std::string(StatusText(statuses_[row]));
}

void FileRows::MakeRoomForOne() {
  // Both vectors grow together, so that running out of memory cannot leave a
  // path without its status.
  if (paths_.size() == paths_.capacity()) paths_.reserve(paths_.size() * 2 + 16);
  statuses_.reserve(paths_.capacity());
}

void FileRows::Append(std::string path) {
  MakeRoomForOne();
  paths_.push_back(std::move(path));
  statuses_.push_back(RowStatus::StatusWaiting);
}

void FileRows::Remove(std::size_t row) {
  progressRow_ = kNoRow;
  paths_.erase(paths_.begin() + static_cast<std::ptrdiff_t>(row));
  statuses_.erase(statuses_.begin() + static_cast<std::ptrdiff_t>(row));
}

void FileRows::Clear() {
  progressRow_ = kNoRow;
  paths_.clear();
  statuses_.clear();
}

}  // namespace quennow
