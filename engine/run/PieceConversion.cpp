#include "PieceConversion.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "ConversionRefusal.h"
#include "Failure.h"
#include "StreamedConversion.h"
#include "TextFile.h"
#include "WorkerThreads.h"

namespace quennow {
namespace {

// A piece of the text and, once a worker is done with it, what it gives.
// Pieces serve again, each with its buffers and its conversion: a piece
// begins and ends where a character does, so the conversion carries nothing
// from one to the next but the line count, which only a refusal reads, and a
// refusal is found again over the whole text.
struct Piece {
  ByteText text;
  std::optional<StreamedConversion> conversion;
  const ByteText* converted = nullptr;  // the conversion's output
  bool refused = false;
  bool done = false;
};

// Reads `want` bytes at `at`; a file that ends sooner is "Stream read error".
void ReadExactly(SystemCalls& sys, int fd, char* to, std::size_t want, off_t at) {
  if (want > 0 && ReadFileAt(sys, fd, to, want, at) != want) throw Failure("Stream read error");
}

// The whole text through one conversion, its output dropped: a refused piece
// means the text is refused, and this finds its first bad place as a run on
// one thread names it.
[[noreturn]] void RefuseAsOneConversion(const AnsiCodePage& page, TextEncoding encoding, bool toPage,
                                        SystemCalls& sys, int fd, off_t from, off_t size, std::size_t piece) {
  StreamedConversion conversion(page, encoding, toPage);
  ByteText buffer(piece, '\0');
  for (off_t at = from;;) {
    const std::size_t want = static_cast<std::size_t>(std::min<off_t>(size - at, static_cast<off_t>(piece)));
    ReadExactly(sys, fd, buffer.data(), want, at);
    at += static_cast<off_t>(want);
    conversion.Feed(buffer.data(), want, at >= size);
    if (at >= size) break;
  }
  // Only a file that changed while it was read converts whole after a piece
  // of it was refused.
  throw Failure("Stream read error");
}

// The workers: each converts whole pieces, one at a time, in any order.
class PieceWorkers : WorkerThreads {
 public:
  PieceWorkers(const AnsiCodePage& page, TextEncoding encoding, bool toPage, unsigned jobs)
      : page_(page), encoding_(encoding), toPage_(toPage) {
    Start(jobs, [this] { Work(); });
  }
  ~PieceWorkers() { Stop(); }

  void Add(Piece* piece) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(piece);
    }
    wanted_.notify_one();
  }

  // Waits until `piece` is converted. Meanwhile the calling thread converts
  // pieces still queued itself, rather than sit idle while the workers do.
  void WaitFor(const Piece& piece) {
    std::unique_lock lock(mutex_);
    HelpUntil(lock, done_, queue_, [&] { return piece.done; }, [this](auto& held) { ConvertNext(held); });
  }

 private:
  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wanted_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      ConvertNext(lock);
    }
  }

  // Converts the first queued piece, with `lock` held on entry and on return.
  void ConvertNext(std::unique_lock<std::mutex>& lock) {
    Piece* piece = queue_.front();
    queue_.pop_front();
    lock.unlock();
    try {
      if (!piece->conversion) piece->conversion.emplace(page_, encoding_, toPage_);
      piece->converted = &piece->conversion->Feed(piece->text.data(), piece->text.size(), true);
    } catch (...) {
      // Refused, or out of memory: the conversion on one thread then
      // meets the same refusal or failure. What is left of this
      // conversion's state is not used again.
      piece->refused = true;
      piece->conversion.reset();
    }
    lock.lock();
    piece->done = true;
    done_.notify_all();
  }

  const AnsiCodePage& page_;
  TextEncoding encoding_;
  bool toPage_;
  std::condition_variable done_;
  std::deque<Piece*> queue_;
};

}  // namespace

std::size_t WholeCharactersIn(const AnsiLeadByteSet& leadBytes, TextEncoding encoding, const char* s,
                              std::size_t n) {
  if (encoding == TextEncoding::Utf8) {
    // A character has at most four bytes: one of the last four begins one.
    for (std::size_t p = n; p > 0 && n - p < 4; --p) {
      if ((static_cast<unsigned char>(s[p - 1]) & 0xC0) != 0x80) return p - 1;
    }
    return 0;
  }
  if (leadBytes.Empty()) return n;
  for (std::size_t p = n; p > 0; --p) {
    if (static_cast<unsigned char>(s[p - 1]) < 0x30) return p;
  }
  return 0;
}

bool CanConvertInPieces(TextEncoding encoding) {
  return encoding == TextEncoding::Utf8 || encoding == TextEncoding::CodePage;
}

void ConvertPiecesInParallel(const AnsiCodePage& page, TextEncoding encoding, bool toPage, SystemCalls& sys, int fd,
                             off_t from, off_t size, unsigned jobs, std::size_t piece,
                             const std::function<void(const char*, std::size_t)>& write,
                             const std::function<void(const char*, std::size_t)>& look) {
  // Two pieces for each thread converting, this one included.
  const std::size_t held = 2 * (static_cast<std::size_t>(jobs) + 1);
  std::vector<std::unique_ptr<Piece>> pool;  // pieces whose buffers serve again
  std::deque<std::unique_ptr<Piece>> inFlight;
  bool refused = false;
  // The bytes read behind the last cut: they begin the next piece.
  ByteText carry;
  std::optional<StreamedConversion> alone;  // a stretch without a place to cut, and the rest
  {
    PieceWorkers workers(page, encoding, toPage, jobs);
    // Writes the oldest piece once it is converted, and keeps its buffers.
    const auto writeOldest = [&] {
      std::unique_ptr<Piece> oldest = std::move(inFlight.front());
      inFlight.pop_front();
      workers.WaitFor(*oldest);
      if (oldest->refused) refused = true;
      if (!refused) write(oldest->converted->data(), oldest->converted->size());
      pool.push_back(std::move(oldest));
    };
    off_t at = from;
    while (at < size && !refused && !alone) {
      std::unique_ptr<Piece> next;
      if (pool.empty()) {
        next = std::make_unique<Piece>();
      } else {
        next = std::move(pool.back());
        pool.pop_back();
      }
      next->done = false;
      next->refused = false;
      const std::size_t want = static_cast<std::size_t>(std::min<off_t>(size - at, static_cast<off_t>(piece)));
      // Sized first, so that a buffer serving again is only filled where it grows.
      next->text.resize(carry.size() + want);
      std::copy(carry.begin(), carry.end(), next->text.begin());
      ReadExactly(sys, fd, next->text.data() + carry.size(), want, at);
      if (look) look(next->text.data() + carry.size(), want);
      at += static_cast<off_t>(want);
      const bool last = at >= size;
      const std::size_t cut =
          last ? next->text.size() : WholeCharactersIn(page.LeadBytes(), encoding, next->text.data(), next->text.size());
      if (cut == 0) {
        // No place to cut in a whole piece: from here one conversion on
        // this thread takes the text, starting where a character begins.
        carry.assign(next->text);
        pool.push_back(std::move(next));
        alone.emplace(page, encoding, toPage);
        break;
      }
      carry.assign(next->text, cut);
      next->text.resize(cut);
      workers.Add(next.get());
      inFlight.push_back(std::move(next));
      while (inFlight.size() >= held || (last && !inFlight.empty())) writeOldest();
    }
    while (!inFlight.empty()) writeOldest();
    if (!refused && alone) {
      try {
        const ByteText& first = alone->Feed(carry.data(), carry.size(), at >= size);
        write(first.data(), first.size());
        ByteText buffer(piece, '\0');
        while (at < size) {
          const std::size_t want = static_cast<std::size_t>(std::min<off_t>(size - at, static_cast<off_t>(piece)));
          ReadExactly(sys, fd, buffer.data(), want, at);
          if (look) look(buffer.data(), want);
          at += static_cast<off_t>(want);
          const ByteText& converted = alone->Feed(buffer.data(), want, at >= size);
          write(converted.data(), converted.size());
        }
      } catch (const ConversionRefused&) {
        // Its place is counted from the cut: found again over the whole text.
        refused = true;
      }
    }
  }
  if (refused) RefuseAsOneConversion(page, encoding, toPage, sys, fd, from, size, piece);
}

}  // namespace quennow
