#include "FileRows.h"

namespace quennow {

std::string_view StatusText(RowStatus status) { return status == RowStatus::StatusDone ? "OK" : "待命"; }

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
  paths_.erase(paths_.begin() + static_cast<std::ptrdiff_t>(row));
  statuses_.erase(statuses_.begin() + static_cast<std::ptrdiff_t>(row));
}

void FileRows::Clear() {
  paths_.clear();
  statuses_.clear();
}

}  // namespace quennow
