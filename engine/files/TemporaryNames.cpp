#include "TemporaryNames.h"

#include <fcntl.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include "EndingSignals.h"
#include "FileDescriptor.h"
#include "RunMarks.h"

#ifndef _WIN32
#include <sys/file.h>
#include <unistd.h>

#include <csignal>
#else
#include <windows.h>
#endif

namespace quennow {
namespace {

constexpr std::string_view kPrefix = ".quennow-";
constexpr std::string_view kSuffix = ".tmp";
constexpr std::size_t kDigits = 16;

// The names a signal handler may have to remove: plain arrays and atomics,
// which a handler may read.
struct Slot {
  std::atomic<int> dir{-1};
  char name[kPrefix.size() + kDigits + kSuffix.size() + 1] = {};
};
constexpr int kSlots = 256;
std::array<Slot, kSlots> slots;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// A run's hidden names end in four digits that check the twelve before
// them: where no mark can be set (Windows, file systems without extended
// attributes), a user's own file of the same form is told from a run's
// this way, but for one name in 65,536.
constexpr std::size_t kRandomDigits = 12;
unsigned CheckOf(std::string_view digits) {
  std::uint32_t hash = 2166136261u;  // FNV-1a, over a text of this program's own first
  for (const char c : std::string_view("quennow-hidden:")) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  for (const char c : digits) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return (hash ^ (hash >> 16)) & 0xFFFFu;
}

#ifndef _WIN32
void RemoveRegisteredAndEnd(int signal) {
  // A worker or the window's thread may take the signal while another
  // thread is between a file's two renames: that step ends first.
  WaitForUncutSteps();
  for (Slot& slot : slots) {
    const int dir = slot.dir.load();
    if (dir >= 0) (void)::unlinkat(dir, slot.name, 0);
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// A stale file: ours (the user's, marked by a run where it could be),
// regular, and nobody holds its lock.
bool IsStale(int dir, const char* name, SystemCalls& sys) {
  const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat opened {};
  struct stat named {};
  const bool stale = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
                     MayBeMadeByRun(fd, opened, RunMade::HiddenFile, sys) &&
                     ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                     // still the file that was checked, not one put there since
                     ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino &&
                     named.st_dev == opened.st_dev;
  ::close(fd);
  return stale;
}
#endif

}  // namespace

std::string FreshTemporaryName() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  char digits[kDigits + 1];
  std::snprintf(digits, sizeof digits, "%012llx",
                static_cast<unsigned long long>(generator() & 0xFFFFFFFFFFFFULL));
  std::snprintf(digits + kRandomDigits, sizeof digits - kRandomDigits, "%04x",
                CheckOf(std::string_view(digits, kRandomDigits)));
  return std::string(kPrefix) + digits + std::string(kSuffix);
}

bool IsRunsTemporaryName(std::string_view name) {
  if (!IsTemporaryName(name)) return false;
  const std::string_view digits = name.substr(kPrefix.size(), kDigits);
  char check[5];
  std::snprintf(check, sizeof check, "%04x", CheckOf(digits.substr(0, kRandomDigits)));
  return digits.substr(kRandomDigits) == check;
}

bool IsTemporaryName(std::string_view name) {
  if (name.size() != kPrefix.size() + kDigits + kSuffix.size()) return false;
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return false;
  for (const char c : name.substr(kPrefix.size(), kDigits)) {
    if (!IsHexDigit(c)) return false;
  }
  return true;
}

void RemoveStaleTemporaries(int dir, SystemCalls& sys) {
  for (const std::string& name : sys.NamesInFolder(dir)) {
#ifdef _WIN32
    // A live run holds its file open: the exclusive open of UnlinkUnused
    // fails on that one, and removes one a killed run left.
    if (IsRunsTemporaryName(name)) (void)sys.UnlinkUnused(dir, name.c_str());
#else
    if (IsRunsTemporaryName(name) && IsStale(dir, name.c_str(), sys)) (void)sys.UnlinkUnused(dir, name.c_str());
#endif
  }
}

RegisteredTemporary::RegisteredTemporary(int dir, const std::string& name) : slot_(-1) {
  if (!IsTemporaryName(name)) return;
  for (int i = 0; i < kSlots; ++i) {
    int expected = -1;
    // Taken with a placeholder first, so the name is whole before a handler can see the slot.
    if (slots[i].dir.compare_exchange_strong(expected, -2)) {
      std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
      slots[i].dir.store(dir);
      slot_ = i;
      return;
    }
  }
  // All taken (more files at once than slots): a kill then leaves the
  // name for the next run to remove.
}

RegisteredTemporary::~RegisteredTemporary() {
  if (slot_ >= 0) slots[slot_].dir.store(-1);
}

#ifdef _WIN32
namespace {

// Runs on a thread of its own; returning FALSE lets the system end the
// process, once no file is between its two renames. A hidden file left
// behind is removed by the next run in its folder.
BOOL WINAPI WaitForUncutStepsAndEnd(DWORD) {
  WaitForUncutSteps();
  return FALSE;
}

}  // namespace
#endif

void InstallTemporaryCleanup() {
#ifdef _WIN32
  (void)::SetConsoleCtrlHandler(WaitForUncutStepsAndEnd, TRUE);
#else
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action {};
    action.sa_handler = RemoveRegisteredAndEnd;
    sigemptyset(&action.sa_mask);
    // A signal ignored when the program started (nohup) stays ignored.
    struct sigaction before {};
    if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    (void)::sigaction(signal, &action, nullptr);
  }
#endif
}

}  // namespace quennow
