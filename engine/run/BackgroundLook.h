#pragma once
// The look through a big file's text for UTF-8 (Utf8RunCheck) on a thread
// of its own (the second processor), beside the pass that replaces in it.
// The text in front of the first change is read again there; the pieces
// after it are handed over by the pass as it reads them, through a few
// buffers of its own, so that the look reads nothing twice that it can be
// handed. The run waits for the look before the file's new content is kept.

#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <utility>

#include "ByteText.h"
#include "Utf8RunCheck.h"
#include "WorkerThreads.h"

namespace quennow {

class BackgroundLook : WorkerThreads {
 public:
  // Starts the thread: readStart(check, goOn) feeds `check` the text in
  // front of the pieces Feed() will hand over, asking goOn() between pieces
  // and returning early once it says no (the run went no further).
  using ReadStart = std::function<void(Utf8RunCheck& check, const std::function<bool()>& goOn)>;
  explicit BackgroundLook(ReadStart readStart) : readStart_(std::move(readStart)) {
    for (std::size_t slot = 0; slot < kSlots; ++slot) free_.push_back(slot);
    Start(1, [this] { Work(); });
  }
  ~BackgroundLook() { Stop(); }

  // The next piece of the text, copied; waits while every buffer is in use.
  void Feed(const char* text, std::size_t size) {
    if (filling_ == kNone) {
      std::unique_lock lock(mutex_);
      room_.wait(lock, [this] { return lookDone_ || !free_.empty(); });
      if (lookDone_) return;  // found, or failed: the rest is not needed
      filling_ = free_.back();
      free_.pop_back();
      slots_[filling_].clear();
    }
    slots_[filling_].append(text, size);
    // Handed over a piece at a time: as soon as it can be looked at.
    if (slots_[filling_].size() >= kHandOver) HandOver();
  }

  // The text has ended: waits for the look, raises what it failed with, and
  // returns it.
  const Utf8RunCheck& Finish() {
    if (filling_ != kNone) HandOver();
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
    }
    wanted_.notify_one();
    Join();
    if (failure_) std::rethrow_exception(failure_);
    return check_;
  }

 private:
  static constexpr std::size_t kSlots = 4;
  static constexpr std::size_t kHandOver = std::size_t{1} << 17;  // a piece (more kept the run waiting at its end)
  static constexpr std::size_t kNone = kSlots;

  void HandOver() {
    {
      std::lock_guard lock(mutex_);
      full_.push_back(filling_);
    }
    filling_ = kNone;
    wanted_.notify_one();
  }

  void Work() {
    try {
      readStart_(check_, [this] {
        std::lock_guard lock(mutex_);
        return !stopping_;
      });
      while (!check_.Found()) {
        std::unique_lock lock(mutex_);
        wanted_.wait(lock, [this] { return stopping_ || ended_ || !full_.empty(); });
        if (stopping_ || full_.empty()) break;
        const std::size_t slot = full_.front();
        full_.pop_front();
        lock.unlock();
        check_.Feed(slots_[slot].data(), slots_[slot].size());
        lock.lock();
        free_.push_back(slot);
        room_.notify_one();
      }
      check_.Finish();
    } catch (...) {
      failure_ = std::current_exception();
    }
    {
      std::lock_guard lock(mutex_);
      lookDone_ = true;
    }
    room_.notify_all();
  }

  ReadStart readStart_;
  Utf8RunCheck check_;
  std::array<ByteText, kSlots> slots_;
  std::deque<std::size_t> free_;  // slots the pass may fill
  std::deque<std::size_t> full_;  // slots for the look, in order
  std::size_t filling_ = kNone;   // the slot the pass is filling (its own: in neither list)
  std::condition_variable room_;                         // a slot is free, or the look is done
  bool ended_ = false;
  bool lookDone_ = false;
  std::exception_ptr failure_;  // written by the thread, read after it is joined
};

}  // namespace quennow
