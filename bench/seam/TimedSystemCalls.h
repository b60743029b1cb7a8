/*
 * Each override passes its arguments unchanged to the same method of SystemCalls inside a lambda,
 * and Timed runs that lambda, measures it and adds the outcome to one slot of a shared array.
 * Result and errno reach the caller as the real call left them, so a run behaves as it would
 * without the counting, apart from the small cost of clock and lock. Threads may share one object,
 * since a mutex guards the array, and Tallies hands out a copy of it at any moment.
 */
#pragma once
// The real system, with each call of the seam counted and timed: where a
// run's time goes, call by call, on the platform it runs on. For measuring
// only; the programs never use it.

#include <array>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "SystemCalls.h"

namespace quennow::bench {

// The base is called by its qualified name in each override: a plain Open(...) would dispatch back
// to the override and recurse without end. A virtual method of the base that has no override here
// would still work, but go uncounted.
class TimedSystemCalls : public SystemCalls {
 public:
  // The values index both kNames and tallies_, so kCalls has to stay last, where it equals the
  // number of calls. A new call needs its value before kCalls, its name at the same place in
  // kNames, and an override.
  enum Call : std::size_t {
    kOpen, kFstat, kPread, kWrite, kClose, kFchmod, kFchown, kFsync, kFlock, kCopyExtendedAttributes,
    kSetRunMark, kRemoveRunMark, kRunMarkOf, kOpenFolder, kOpenFolderAt, kOpenat, kFstatat, kOpenUnnamed,
    kLinkUnnamed, kRenameat2, kRenameat, kLinkat, kRenameOpenFile, kUnlinkat, kUnlinkUnused, kNamesInFolder,
    kCopyFileRange, kCurrentDirectory, kCalls
  };
  // Paired with Call by position alone. A name too few still compiles and leaves a null pointer at
  // the end; a name out of place labels another call's figures.
  static constexpr std::array<const char*, kCalls> kNames = {
      "Open", "Fstat", "Pread", "Write", "Close", "Fchmod", "Fchown", "Fsync", "Flock", "CopyExtendedAttributes",
      "SetRunMark", "RemoveRunMark", "RunMarkOf", "OpenFolder", "OpenFolderAt", "Openat", "Fstatat",
      "OpenUnnamed", "LinkUnnamed", "Renameat2", "Renameat", "Linkat", "RenameOpenFile", "Unlinkat",
      "UnlinkUnused", "NamesInFolder", "CopyFileRange", "CurrentDirectory"};

  // Three calls of 2, 3 and 1 ms, the last returning -1, give calls 3, failed 1 and time 6 ms:
  // failed calls count in all three fields.
  struct Tally {
    std::uint64_t calls = 0;
    std::uint64_t failed = 0;  // returned -1 (an empty text or listing counts as done)
    // Summed over threads, so two calls of 5 ms side by side add 10 ms, and the total can exceed
    // the run's own duration.
    std::chrono::nanoseconds time{0};
  };

  // Each call's tally so far; safe while a run's threads still call.
  std::array<Tally, kCalls> Tallies() const {
    // The copy is made under the lock, so no tally is caught half updated. A call still under way
    // is not in it yet.
    std::lock_guard lock(mutex_);
    return tallies_;
  }

  int Open(const char* path, int flags, mode_t mode) override {
    return Timed(kOpen, [&] { return SystemCalls::Open(path, flags, mode); });
  }
  int Fstat(int fd, struct stat* st) override {
    return Timed(kFstat, [&] { return SystemCalls::Fstat(fd, st); });
  }
  // A read that returns 0 at the end of the file counts as done, and a short one too; only a
  // negative result is a failure.
  ssize_t Pread(int fd, void* buffer, std::size_t count, off_t offset) override {
    return Timed(kPread, [&] { return SystemCalls::Pread(fd, buffer, count, offset); });
  }
  ssize_t Write(int fd, const void* buffer, std::size_t count) override {
    return Timed(kWrite, [&] { return SystemCalls::Write(fd, buffer, count); });
  }
  int Close(int fd) override {
    return Timed(kClose, [&] { return SystemCalls::Close(fd); });
  }
  int Fchmod(int fd, mode_t mode) override {
    return Timed(kFchmod, [&] { return SystemCalls::Fchmod(fd, mode); });
  }
  int Fchown(int fd, uid_t owner, gid_t group) override {
    return Timed(kFchown, [&] { return SystemCalls::Fchown(fd, owner, group); });
  }
  int Fsync(int fd) override {
    return Timed(kFsync, [&] { return SystemCalls::Fsync(fd); });
  }
  // Time spent waiting for a lock held elsewhere is part of the figure.
  int Flock(int fd, int operation) override {
    return Timed(kFlock, [&] { return SystemCalls::Flock(fd, operation); });
  }
  int CopyExtendedAttributes(int from, int to) override {
    return Timed(kCopyExtendedAttributes, [&] { return SystemCalls::CopyExtendedAttributes(from, to); });
  }
  int SetRunMark(int fd, const char* what) override {
    return Timed(kSetRunMark, [&] { return SystemCalls::SetRunMark(fd, what); });
  }
  int RemoveRunMark(int fd) override {
    return Timed(kRemoveRunMark, [&] { return SystemCalls::RemoveRunMark(fd); });
  }
  // Judged by the returned number alone; what ends up in the text plays no part.
  int RunMarkOf(int fd, std::string& what) override {
    return Timed(kRunMarkOf, [&] { return SystemCalls::RunMarkOf(fd, what); });
  }
  int OpenFolder(const char* path) override {
    return Timed(kOpenFolder, [&] { return SystemCalls::OpenFolder(path); });
  }
  int OpenFolderAt(int dir, const char* name) override {
    return Timed(kOpenFolderAt, [&] { return SystemCalls::OpenFolderAt(dir, name); });
  }
  int Openat(int dir, const char* name, int flags, mode_t mode) override {
    return Timed(kOpenat, [&] { return SystemCalls::Openat(dir, name, flags, mode); });
  }
  int Fstatat(int dir, const char* name, struct stat* st) override {
    return Timed(kFstatat, [&] { return SystemCalls::Fstatat(dir, name, st); });
  }
  int OpenUnnamed(int dir, mode_t mode) override {
    return Timed(kOpenUnnamed, [&] { return SystemCalls::OpenUnnamed(dir, mode); });
  }
  int LinkUnnamed(int fd, int dir, const char* name) override {
    return Timed(kLinkUnnamed, [&] { return SystemCalls::LinkUnnamed(fd, dir, name); });
  }
  int Renameat2(int dir, const char* from, const char* to, unsigned flags) override {
    return Timed(kRenameat2, [&] { return SystemCalls::Renameat2(dir, from, to, flags); });
  }
  int Renameat(int dir, const char* from, const char* to) override {
    return Timed(kRenameat, [&] { return SystemCalls::Renameat(dir, from, to); });
  }
  int Linkat(int dir, const char* from, const char* to) override {
    return Timed(kLinkat, [&] { return SystemCalls::Linkat(dir, from, to); });
  }
  int RenameOpenFile(int fd, int dir, const char* from, const char* to, bool replace) override {
    return Timed(kRenameOpenFile, [&] { return SystemCalls::RenameOpenFile(fd, dir, from, to, replace); });
  }
  int Unlinkat(int dir, const char* name) override {
    return Timed(kUnlinkat, [&] { return SystemCalls::Unlinkat(dir, name); });
  }
  int UnlinkUnused(int dir, const char* name) override {
    return Timed(kUnlinkUnused, [&] { return SystemCalls::UnlinkUnused(dir, name); });
  }
  std::vector<std::string> NamesInFolder(int dir) override {
    return Timed(kNamesInFolder, [&] { return SystemCalls::NamesInFolder(dir); });
  }
  ssize_t CopyFileRange(int in, off_t inOffset, int out, std::size_t count) override {
    return Timed(kCopyFileRange, [&] { return SystemCalls::CopyFileRange(in, inOffset, out, count); });
  }
  std::string CurrentDirectory() override {
    return Timed(kCurrentDirectory, [&] { return SystemCalls::CurrentDirectory(); });
  }

 private:
  // Mutable so that the const Tallies can lock it.
  mutable std::mutex mutex_;
  // The braces start every count at zero. Nothing resets them, so the figures cover the object's
  // whole life.
  std::array<Tally, kCalls> tallies_{};

  template <typename Result>
  static bool Failed(const Result& result) {
    // Decided at compile time, because a string or a vector has no comparison with 0 to compile.
    if constexpr (std::is_arithmetic_v<Result>) {
      return result < 0;
    } else {
      return false;
    }
  }

  // The clock is read outside the lock, so threads of a run wait on each
  // other only for the tally itself.
  template <typename Body>
  std::invoke_result_t<Body> Timed(Call call, Body body) {
    const auto start = std::chrono::steady_clock::now();
    auto result = body();
    const auto took = std::chrono::steady_clock::now() - start;
    const int error = errno;  // the caller reads the call's own
    {
      // Taken only after the call has returned: a slow call holds up no other thread, and a call
      // made from within another cannot deadlock here.
      std::lock_guard lock(mutex_);
      Tally& tally = tallies_[call];
      ++tally.calls;
      if (Failed(result)) ++tally.failed;
      tally.time += std::chrono::duration_cast<std::chrono::nanoseconds>(took);
    }
    // Restored after the lock and the tally, either of which could have changed it.
    errno = error;
    return result;
  }
};

}  // namespace quennow::bench
