#include "TableInPieces.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "WorkerThreads.h"

namespace quennow {
namespace {

// A piece of the text, behind the bytes of the text in front of it that a
// search text starting there may reach from, and what the threads made of
// it. Pieces serve again, each with its buffers.
struct Piece {
  ByteText text;
  std::size_t before = 0;  // the bytes in front of the piece's own
  bool last = false;
  std::uint64_t textAt = 0;  // where the piece's own bytes begin in the text
  StreamedReplacement::PieceNotes notes;
  std::exception_ptr failure;
  // Set and read under the workers' lock.
  bool noted = false;
  bool looked = true;  // false while it waits for the look

  const char* Own() const { return text.data() + before; }
  std::size_t OwnSize() const { return text.size() - before; }
};

// The threads: each notes pieces in any order, or takes the look through
// the next piece in order when the look has one for it; only one thread
// looks at a time.
class TableWorkers : WorkerThreads {
 public:
  TableWorkers(const StreamedReplacement& replacement, unsigned jobs, std::optional<Utf8RunCheck>* look,
               const ReadTextStart& readStart)
      : replacement_(replacement), look_(look), readStart_(readStart) {
    Start(jobs, [this] { Work(); });
  }
  ~TableWorkers() { Stop(); }

  void Note(Piece* piece) {
    {
      std::lock_guard lock(mutex_);
      piece->noted = false;
      toNote_.push_back(piece);
    }
    wanted_.notify_one();
  }

  // Pieces for the look, in the text's order. The first is looked at once
  // the text in front of it is.
  void Look(Piece* piece) {
    {
      std::lock_guard lock(mutex_);
      piece->looked = false;
      toLook_.push_back(piece);
    }
    wanted_.notify_one();
  }

  // Waits until `piece` is noted, noting queued pieces meanwhile rather
  // than sit idle, and raises what its notes failed with.
  void WaitNoted(const Piece& piece) {
    std::unique_lock lock(mutex_);
    HelpUntil(lock, done_, toNote_, [&] { return piece.noted; }, [this](auto& held) { NoteNext(held); });
    if (piece.failure) std::rethrow_exception(piece.failure);
  }

  bool Looked(const Piece& piece) {
    std::lock_guard lock(mutex_);
    return piece.looked;
  }

  // Waits until the look is through `piece`. This thread does not look
  // itself: the text in front of the first piece may be long to read.
  void WaitLooked(const Piece& piece) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return piece.looked; });
  }

  // Once every piece is handed over: waits for the look to end, raises
  // what it failed with, and finishes it.
  void FinishLook() {
    {
      std::unique_lock lock(mutex_);
      done_.wait(lock, [&] { return toLook_.empty() && !looking_; });
    }
    if (lookFailure_) std::rethrow_exception(lookFailure_);
    if (lookStarted_) (*look_)->Finish();
  }

 private:
  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wanted_.wait(lock, [&] { return stopping_ || LookReady() || !toNote_.empty(); });
      if (stopping_) return;
      // The look first: the pieces it holds wait for it to serve again.
      if (LookReady()) {
        LookNext(lock);
      } else {
        NoteNext(lock);
      }
    }
  }

  bool LookReady() const { return !looking_ && !toLook_.empty(); }

  // Notes the first queued piece, with `lock` held on entry and on return.
  void NoteNext(std::unique_lock<std::mutex>& lock) {
    Piece* piece = toNote_.front();
    toNote_.pop_front();
    lock.unlock();
    try {
      replacement_.NotePiece(piece->text.data(), piece->text.size(), piece->last, piece->notes);
    } catch (...) {
      piece->failure = std::current_exception();
    }
    lock.lock();
    piece->noted = true;
    done_.notify_all();
  }

  // Looks through the next piece in order, with `lock` held on entry and
  // on return; the first time, through the text in front of it before.
  void LookNext(std::unique_lock<std::mutex>& lock) {
    Piece* piece = toLook_.front();
    toLook_.pop_front();
    looking_ = true;
    const bool first = !lookStarted_;
    lookStarted_ = true;
    lock.unlock();
    // Only one thread looks at a time, and the lock passes the look on:
    // its state needs no lock of its own.
    Utf8RunCheck& check = **look_;
    if (!lookFailure_ && !check.Found()) {
      try {
        if (first) {
          readStart_(check, static_cast<std::size_t>(piece->textAt), [this] {
            std::lock_guard stopLock(mutex_);
            return !stopping_;
          });
        }
        if (!check.Found()) check.Feed(piece->Own(), piece->OwnSize());
      } catch (...) {
        lookFailure_ = std::current_exception();
      }
    }
    lock.lock();
    looking_ = false;
    piece->looked = true;
    done_.notify_all();
    // The next piece may be another thread's to look at.
    if (LookReady()) wanted_.notify_one();
  }

  const StreamedReplacement& replacement_;
  std::optional<Utf8RunCheck>* look_;
  const ReadTextStart& readStart_;
  std::condition_variable done_;  // a piece is noted or looked at
  std::deque<Piece*> toNote_;
  std::deque<Piece*> toLook_;
  bool looking_ = false;
  bool lookStarted_ = false;
  std::exception_ptr lookFailure_;  // written by the looking thread, read once the look ended
};

}  // namespace

bool CanReplaceInPieces(const StreamedReplacement& replacement, std::size_t piece) {
  // The bytes each piece carries of the one in front of it stay a small
  // part of it.
  return replacement.SearchesByTable() && !replacement.SearchesUtf16() && replacement.MostHeldBack() * 64 <= piece;
}

void ReplaceTableInPieces(StreamedReplacement& replacement, const ReadPiece& read, off_t from, off_t size,
                          unsigned jobs, std::size_t piece, const StreamedReplacement::Emit& emit,
                          std::optional<Utf8RunCheck>* look, const ReadTextStart& readStart,
                          const std::function<void(std::uint64_t done)>& progress) {
  // Two pieces for each thread noting, this one included.
  const std::size_t held = 2 * (static_cast<std::size_t>(jobs) + 1);
  const std::size_t carry = replacement.MostHeldBack();
  std::vector<std::unique_ptr<Piece>> pool;        // pieces whose buffers serve again
  std::deque<std::unique_ptr<Piece>> inFlight;     // read, not yet taken
  std::deque<std::unique_ptr<Piece>> waitingLook;  // taken, still to be looked through
  // The last bytes read: the next piece begins with them.
  ByteText behind;
  bool lookWanted = false;
  // Declared last: its threads stop before the pieces they use are gone.
  TableWorkers workers(replacement, jobs, look, readStart);

  // Takes the oldest piece read. It stays in `inFlight` until it is
  // taken, where a failure leaves it for the threads to be stopped.
  const auto takeOldest = [&] {
    Piece& oldest = *inFlight.front();
    workers.WaitNoted(oldest);
    replacement.FeedNoted(oldest.Own(), oldest.OwnSize(), oldest.before, oldest.last, oldest.notes, emit);
    if (look != nullptr && !lookWanted && replacement.Occurrences() > 0) {
      // The first change: the look takes this piece and those behind it,
      // the text in front of it read again.
      lookWanted = true;
      look->emplace();
      for (const auto& next : inFlight) workers.Look(next.get());
    }
    const std::uint64_t done = oldest.textAt + oldest.OwnSize();
    if (lookWanted) {
      waitingLook.push_back(std::move(inFlight.front()));
    } else {
      pool.push_back(std::move(inFlight.front()));
    }
    inFlight.pop_front();
    if (progress) progress(done);
  };
  // A piece to read into: one that served, once the look is through it.
  const auto freePiece = [&] {
    while (!waitingLook.empty() && (workers.Looked(*waitingLook.front()) ||
                                    (pool.empty() && inFlight.size() + waitingLook.size() >= 2 * held))) {
      workers.WaitLooked(*waitingLook.front());
      pool.push_back(std::move(waitingLook.front()));
      waitingLook.pop_front();
    }
    if (pool.empty()) return std::make_unique<Piece>();
    std::unique_ptr<Piece> next = std::move(pool.back());
    pool.pop_back();
    return next;
  };

  off_t at = from;
  for (bool last = false; !last;) {
    std::unique_ptr<Piece> next = freePiece();
    const std::size_t want = static_cast<std::size_t>(std::min<off_t>(size - at, static_cast<off_t>(piece)));
    // Sized first, so that a buffer serving again is only filled where it
    // grows.
    next->text.resize(behind.size() + want);
    std::copy(behind.begin(), behind.end(), next->text.begin());
    read(next->text.data() + behind.size(), want, at);
    next->before = behind.size();
    next->textAt = static_cast<std::uint64_t>(at - from);
    at += static_cast<off_t>(want);
    last = at >= size;
    next->last = last;
    next->failure = nullptr;
    const std::size_t keep = std::min(carry, next->text.size());
    behind.assign(next->text, next->text.size() - keep, keep);
    workers.Note(next.get());
    if (lookWanted) workers.Look(next.get());
    inFlight.push_back(std::move(next));
    while (inFlight.size() >= held || (last && !inFlight.empty())) takeOldest();
  }
  if (lookWanted) workers.FinishLook();
}

}  // namespace quennow
