#include "FileRows.h"

#include "FileIdentity.h"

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
  // The vectors grow together, so that running out of memory cannot leave a
  // path without its status.
  if (paths_.size() == paths_.capacity()) paths_.reserve(paths_.size() * 2 + 16);
  statuses_.reserve(paths_.capacity());
  identities_.reserve(paths_.capacity());
}

std::optional<std::string> FileRows::NewFileIdentity(const std::string& path) const {
  std::string identity = FileIdentityOf(path).value_or("path:" + path);
  if (held_.contains(identity)) return std::nullopt;
  return identity;
}

void FileRows::Append(std::string path, std::string identity) {
  MakeRoomForOne();
  const auto [at, added] = held_.insert(identity);  // the one step that may fail
  if (!added) return;
  paths_.push_back(std::move(path));
  statuses_.push_back(RowStatus::StatusWaiting);
  identities_.push_back(std::move(identity));
}

bool FileRows::Append(std::string path) {
  std::optional<std::string> identity = NewFileIdentity(path);
  if (!identity) return false;
  Append(std::move(path), std::move(*identity));
  return true;
}

void FileRows::Remove(std::size_t row) {
  progressRow_ = kNoRow;
  held_.erase(identities_[row]);
  paths_.erase(paths_.begin() + static_cast<std::ptrdiff_t>(row));
  statuses_.erase(statuses_.begin() + static_cast<std::ptrdiff_t>(row));
  identities_.erase(identities_.begin() + static_cast<std::ptrdiff_t>(row));
}

void FileRows::Clear() {
  progressRow_ = kNoRow;
  paths_.clear();
  statuses_.clear();
  identities_.clear();
  held_.clear();
}

}  // namespace quennow
