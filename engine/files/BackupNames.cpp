#include "BackupNames.h"

#include <cerrno>
#include <set>
#include <vector>

#include "Failure.h"
#include "FailureText.h"

namespace quennow {
namespace {

constexpr std::string_view kBak = ".bak";
constexpr std::string_view kLater = ".bak.";
constexpr std::string_view kUndone = ".bak.undone";

// A number as these names write it: decimal digits without a leading zero,
// small enough never to wrap. Nothing for anything else.
std::optional<unsigned> NumberOf(std::string_view digits) {
  if (digits.empty() || digits.size() > 9 || digits[0] == '0') return std::nullopt;
  unsigned number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  return number;
}

// The number N of "<prefix><N>", when `name` has that form.
std::optional<unsigned> NumberAfter(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return std::nullopt;
  return NumberOf(name.substr(prefix.size()));
}

// The number N of an earlier-form "<file>.<N>.bak".
std::optional<unsigned> EarlierFormNumber(std::string_view name, const std::string& file) {
  if (!name.ends_with(kBak) || name.size() <= file.size() + 1 + kBak.size()) return std::nullopt;
  name.remove_suffix(kBak.size());
  if (!name.starts_with(file) || name[file.size()] != '.') return std::nullopt;
  return NumberOf(name.substr(file.size() + 1));
}

bool Exists(int dir, const std::string& name, SystemCalls& sys) {
  struct stat st {};
  return sys.Fstatat(dir, name.c_str(), &st) == 0;
}

}  // namespace

std::string BackupNameOf(const std::string& name, unsigned number) {
  if (number == 0) return name + std::string(kBak);
  return name + std::string(kLater) + std::to_string(number);
}

std::string UndoneNameOf(const std::string& name, unsigned number) {
  if (number == 0) return name + std::string(kUndone);
  return name + std::string(kUndone) + "." + std::to_string(number);
}

std::string EarlierFormBackupNameOf(const std::string& name, unsigned number) {
  return name + "." + std::to_string(number) + std::string(kBak);
}

bool IsBackupName(std::string_view name) {
  if (name.ends_with(kBak) || name.ends_with(kUndone)) return true;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || !NumberOf(name.substr(dot + 1))) return false;
  name = name.substr(0, dot);
  return name.ends_with(kBak) || name.ends_with(kUndone);
}

std::optional<std::string> FileOfBackupName(std::string_view name) {
  if (name.ends_with(kBak)) {
    name.remove_suffix(kBak.size());
  } else {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || !NumberOf(name.substr(dot + 1))) return std::nullopt;
    name = name.substr(0, dot);
    if (!name.ends_with(kBak)) return std::nullopt;
    name.remove_suffix(kBak.size());
  }
  // "<file>.bak.undone.bak" is what a restore kept, and so was the earlier
  // form "<file>.undone.bak": neither is ever put back by a walk.
  if (name.empty() || name.ends_with(kUndone) || name.ends_with(".undone")) return std::nullopt;
  return std::string(name);
}

std::optional<std::string> NotABackupReason(const struct stat& st, uid_t owner) {
  if (S_ISDIR(st.st_mode)) return "A folder of that name is in the way";
  if (S_ISLNK(st.st_mode)) return "A link of that name is in the way";
  if (!S_ISREG(st.st_mode)) return "Something of that name that is not a file is in the way";
  if (IsReservation(st)) return "An unfinished backup of that name is in the way";
#ifndef _WIN32
  if (st.st_uid != owner) return "A file of that name owned by another user is in the way";
#else
  (void)owner;  // Windows files carry no numeric owner
#endif
  return std::nullopt;
}

unsigned HighestBackupNumber(int dir, const std::string& name, SystemCalls& sys) {
  const std::string prefix = name + std::string(kLater);
  unsigned highest = 0;
  for (const std::string& entry : sys.NamesInFolder(dir)) {
    if (const auto number = NumberAfter(entry, prefix); number && *number > highest) highest = *number;
  }
  return highest;
}

std::string NextUndoneName(const FileSite& site, SystemCalls& sys) {
  const std::string first = UndoneNameOf(site.Leaf());
  const std::string prefix = first + ".";
  unsigned highest = 0;
  bool firstTaken = false;
  for (const std::string& entry : sys.NamesInFolder(site.Folder())) {
    if (entry == first) firstTaken = true;
    if (const auto number = NumberAfter(entry, prefix); number && *number > highest) highest = *number;
  }
  // Checked by name as well: a folder that cannot be listed lists nothing.
  for (unsigned number = firstTaken ? highest + 1 : 0;; ++number) {
    const std::string candidate = UndoneNameOf(site.Leaf(), number);
    struct stat st {};
    if (sys.Fstatat(site.Folder(), candidate.c_str(), &st) == 0) continue;
    // A name that cannot be asked about (too long, ...) is never used.
    if (errno != ENOENT) throw Failure(CannotCreateText(site.PathOf(candidate), errno, sys));
    return candidate;
  }
}

std::optional<std::string> NewestBackup(int dir, const std::string& name, SystemCalls& sys,
                                        const RestoredTooRule& restoredToo) {
  const std::string first = BackupNameOf(name);
  const bool firstExists = Exists(dir, first, sys);
  if (!firstExists && !Exists(dir, BackupNameOf(name, 1), sys) && !Exists(dir, EarlierFormBackupNameOf(name, 1), sys)) {
    return std::nullopt;
  }
  const std::vector<std::string> entries = sys.NamesInFolder(dir);
  if (entries.empty()) {
    // A folder that may be searched but not listed: the unbroken run of
    // numbers from 1 is all that can be known.
    unsigned number = 0;
    while (Exists(dir, BackupNameOf(name, number + 1), sys)) ++number;
    if (number > 0) return BackupNameOf(name, number);
    return firstExists ? std::optional<std::string>(first) : std::nullopt;
  }
  const std::set<std::string> present(entries.begin(), entries.end());
  const std::string prefix = name + std::string(kLater);
  unsigned newest = 0;
  unsigned earlier = 0;
  for (const std::string& entry : entries) {
    if (const auto number = NumberAfter(entry, prefix)) {
      if (*number > newest) newest = *number;
      continue;
    }
    const auto number = EarlierFormNumber(entry, name);
    if (!number || *number <= earlier) continue;
    // "app.log.2.bak" is also the first backup of a file "app.log.2": taken
    // only where no such file is there or on its way back.
    const std::string file = name + "." + std::to_string(*number);
    if (present.contains(file) || (restoredToo && restoredToo(file))) continue;
    earlier = *number;
  }
  if (newest > 0) return BackupNameOf(name, newest);
  if (earlier > 0) return EarlierFormBackupNameOf(name, earlier);
  return firstExists ? std::optional<std::string>(first) : std::nullopt;
}

}  // namespace quennow
