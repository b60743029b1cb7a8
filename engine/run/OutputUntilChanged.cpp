/*
 * Counts incoming content in same_ while it matches the file from its start, writing nothing. At
 * the first difference Diverge makes the staged file and gives it those same_ bytes; from then on
 * Copy and Write append to it. Finish comes last, since only there does content that merely stops
 * short of the file show as a change.
 */
#include "OutputUntilChanged.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Failure.h"
#include "FailureText.h"

namespace quennow {

OutputUntilChanged::OutputUntilChanged(const FileSite& site, const OpenedTextFile& file, const ByteText& held,
                                       std::optional<StagedFile>* staged, SystemCalls& sys,
                                       std::function<void()> beforeChange)
    : site_(site), file_(file), held_(held), staged_(staged), sys_(sys), beforeChange_(std::move(beforeChange)) {}

bool OutputUntilChanged::ContinuesTheFile(const char* data, std::size_t size) {
  // Content running past the file's end differs: with size 10 and same_ 8, three more bytes do not
  // fit.
  if (static_cast<off_t>(size) > file_.size - same_) return false;
  if (file_.held) return std::memcmp(held_.data() + same_, data, size) == 0;
  // Read back in pieces: only text that is still the file's own (an ASCII
  // text "converted", a search text replaced by itself) comes here.
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::size_t done = 0;
  while (done < size) {
    const std::size_t want = std::min(kPiece, size - done);
    if (compared_.size() < want) compared_.resize(want);
    const off_t at = same_ + static_cast<off_t>(done);
    if (ReadFileAt(sys_, file_.file.Get(), compared_.data(), want, at) != want) {
      throw Failure(StreamReadText(site_.Path(), 0, sys_));
    }
    if (std::memcmp(compared_.data(), data + done, want) != 0) return false;
    done += want;
  }
  return true;
}

void OutputUntilChanged::Diverge() {
  diverged_ = true;
  if (beforeChange_) beforeChange_();
  // In a preview target_ stays null, so later Copy and Write calls drop their bytes.
  if (staged_ == nullptr) return;
  target_ = &staged_->emplace(site_, file_.ownership, file_.file.Get(), sys_);
  if (same_ == 0) return;
  if (file_.held) {
    target_->Write(held_.data(), static_cast<std::size_t>(same_));
  } else {
    target_->CopyFrom(file_.file.Get(), 0, same_);
  }
}

void OutputUntilChanged::Copy(off_t from, off_t length) {
  if (length <= 0) return;
  // Decided by position alone, without reading: after 100 matching bytes, Copy(120, 50) diverges
  // even if the bytes there are equal.
  if (!diverged_ && from == same_) {
    same_ += length;  // the file's own bytes in their own place
    return;
  }
  if (!diverged_) Diverge();
  if (target_ == nullptr) return;
  if (file_.held) {
    target_->Write(held_.data() + from, static_cast<std::size_t>(length));
  } else {
    target_->CopyFrom(file_.file.Get(), from, length);
  }
}

void OutputUntilChanged::Write(const char* data, std::size_t size) {
  if (size == 0) return;
  if (!diverged_) {
    if (ContinuesTheFile(data, size)) {
      same_ += static_cast<off_t>(size);
      return;
    }
    // same_ has not moved for this chunk, so a matching start of it is not written twice.
    Diverge();
  }
  if (target_ != nullptr) target_->Write(data, size);
}

bool OutputUntilChanged::Finish(bool durable) {
  if (!diverged_ && same_ == file_.size) return false;
  if (!diverged_) Diverge();  // shorter than the file: its end is cut off
  if (target_ != nullptr) target_->Finish(durable);
  return true;
}

}  // namespace quennow
