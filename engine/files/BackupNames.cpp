#include "BackupNames.h"

#include <cerrno>

#include "Failure.h"
#include "BackupIndex.h"
#include "FailureText.h"

namespace quennow {
namespace {

constexpr std::string_view kBak = ".bak";
constexpr std::string_view kLater = ".bak.";
constexpr std::string_view kUndone = ".bak.undone";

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
  if (dot == std::string_view::npos || !BackupNumberOf(name.substr(dot + 1))) return false;
  name = name.substr(0, dot);
  return name.ends_with(kBak) || name.ends_with(kUndone);
}

std::optional<std::string> FileOfBackupName(std::string_view name) {
  if (name.ends_with(kBak)) {
    name.remove_suffix(kBak.size());
  } else {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || !BackupNumberOf(name.substr(dot + 1))) return std::nullopt;
    name = name.substr(0, dot);
    if (!name.ends_with(kBak)) return std::nullopt;
    name.remove_suffix(kBak.size());
  }
  // A backup of what a restore kept ("<file>.bak.undone.bak"), and what
  // earlier versions' restores kept ("<file>.undone.bak"), are never put
  // back by a walk.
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
  const auto numbers = BackupNumbersOf(dir, name, sys);
  return numbers && !numbers->later.empty() ? *numbers->later.rbegin() : 0;
}

std::string NextUndoneName(const FileSite& site, SystemCalls& sys) {
  const auto numbers = BackupNumbersOf(site.Folder(), site.Leaf(), sys);
  // Checked by name as well: the listing may be older than a name another
  // run gave meanwhile, and a folder that cannot be listed lists nothing.
  for (unsigned number = numbers && !numbers->undone.empty() ? *numbers->undone.rbegin() + 1 : 0;; ++number) {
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
  const auto numbers = BackupNumbersOf(dir, name, sys);
  if (!numbers) {
    // A folder that may be searched but not listed: the unbroken run of
    // numbers from 1 is all that can be known.
    unsigned number = 0;
    while (Exists(dir, BackupNameOf(name, number + 1), sys)) ++number;
    if (number > 0) return BackupNameOf(name, number);
    return firstExists ? std::optional<std::string>(first) : std::nullopt;
  }
  // Checked by name too: the listing may be older than a restore another
  // program made meanwhile.
  for (auto later = numbers->later.rbegin(); later != numbers->later.rend(); ++later) {
    if (Exists(dir, BackupNameOf(name, *later), sys)) return BackupNameOf(name, *later);
  }
  for (auto earlier = numbers->earlier.rbegin(); earlier != numbers->earlier.rend(); ++earlier) {
    // "app.log.2.bak" is also the first backup of a file "app.log.2": taken
    // only where no such file is there or on its way back.
    const std::string file = name + "." + std::to_string(*earlier);
    if (Exists(dir, file, sys) || (restoredToo && restoredToo(file))) continue;
    if (Exists(dir, EarlierFormBackupNameOf(name, *earlier), sys)) return EarlierFormBackupNameOf(name, *earlier);
  }
  return firstExists ? std::optional<std::string>(first) : std::nullopt;
}

}  // namespace quennow
