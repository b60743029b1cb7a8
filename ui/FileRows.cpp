/*
 * Holds the list as four vectors that share one row index, plus a set of file identities that
 * keeps a file from being listed twice. Adding a row first makes room everywhere, then claims the
 * identity, and only then fills the vectors; removing one takes it out of all five. A run's
 * progress is kept beside the statuses and covers one of them without changing it.
 */
#include "FileRows.h"

#include "FileIdentity.h"

#include <utility>

namespace quennow {

std::string_view StatusText(RowStatus status) {
  switch (status) {
    case RowStatus::StatusDone: return "OK";
    case RowStatus::StatusFailed: return "失败";
    case RowStatus::StatusWaiting: break;
  }
  return "待命";
}

std::string FailedRowReason(const std::string& message) {
  // By the engine's own openings of its failure texts.
  static constexpr std::pair<std::string_view, std::string_view> kClauses[] = {
      {"Cannot open file", "打不开文件"},      {"Cannot open folder", "打不开文件夹"},
      {"Cannot create file", "无法写入文件"},  {"Stream write error", "无法写入文件"},
      {"Stream read error", "读取文件出错"},   {"Cannot read file", "编码不明或不是文本"},
      {"Cannot convert", "无法转换"},          {"Cannot restore", "无法还原"},
  };
  std::string_view clause = "转换失败";
  for (const auto& [opening, words] : kClauses) {
    // The first opening that fits wins: "Cannot open folder X" becomes "打不开文件夹：Cannot open folder
    // X".
    if (message.starts_with(opening)) {
      clause = words;
      break;
    }
  }
  return std::string(clause) + "：" + message;
}

std::string ProgressText(int percent) { return std::to_string(percent) + "%"; }

void FileRows::ShowProgress(std::size_t row, int percent) {
  // A negative percent ends the display whichever row is passed in.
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
  // Outside the condition on purpose: if one of these throws after paths_ has grown, the next call
  // finds room in paths_ but must still bring the others up to it. Capacity asked for runs 16, 48,
  // 112.
  statuses_.reserve(paths_.capacity());
  identities_.reserve(paths_.capacity());
  reasons_.reserve(paths_.capacity());
}

std::optional<std::string> FileRows::NewFileIdentity(const std::string& path) const {
  // A file that cannot be looked at is told apart by spelling alone, so two spellings of its path
  // count as two files.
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
  // Moved only now, since the set took its own copy above.
  identities_.push_back(std::move(identity));
  reasons_.emplace_back();
}

bool FileRows::Append(std::string path) {
  std::optional<std::string> identity = NewFileIdentity(path);
  if (!identity) return false;
  Append(std::move(path), std::move(*identity));
  return true;
}

void FileRows::Remove(std::size_t row) {
  // Later rows move up by one, so a kept index could show the progress on another file.
  progressRow_ = kNoRow;
  // Must come before the vectors shrink, while identities_[row] still names this row; otherwise
  // the file could not be added again.
  held_.erase(identities_[row]);
  paths_.erase(paths_.begin() + static_cast<std::ptrdiff_t>(row));
  statuses_.erase(statuses_.begin() + static_cast<std::ptrdiff_t>(row));
  identities_.erase(identities_.begin() + static_cast<std::ptrdiff_t>(row));
  reasons_.erase(reasons_.begin() + static_cast<std::ptrdiff_t>(row));
}

void FileRows::Clear() {
  progressRow_ = kNoRow;
  paths_.clear();
  statuses_.clear();
  identities_.clear();
  reasons_.clear();
  held_.clear();
}

}  // namespace quennow
