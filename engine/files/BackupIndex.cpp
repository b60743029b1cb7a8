#include "BackupIndex.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "BackupNames.h"
#include "TextFile.h"

namespace quennow {
namespace {

// Which folder, and as it was when last seen.
struct Stamp {
  dev_t device = 0;
  ino_t inode = 0;
  long long modified = 0;
  bool operator==(const Stamp&) const = default;
};

std::optional<Stamp> StampOf(int dir, SystemCalls& sys) {
  struct stat st {};
  if (sys.Fstat(dir, &st) != 0) return std::nullopt;
  const Stamp stamp{st.st_dev, st.st_ino, ModificationOf(st)};
  // Without a file number and a time (Windows) a folder cannot be known again.
  if (stamp.inode == 0 || stamp.modified == 0) return std::nullopt;
  return stamp;
}

enum class Kind { Later, Earlier, Undone };

struct Parsed {
  std::string file;
  Kind kind;
  unsigned number;
};

// What backup `entry` is of which file, by its form alone.
std::optional<Parsed> Parse(std::string_view entry) {
  constexpr std::string_view kBak = ".bak";
  constexpr std::string_view kUndone = ".bak.undone";
  if (entry.ends_with(kUndone) && entry.size() > kUndone.size()) {
    return Parsed{std::string(entry.substr(0, entry.size() - kUndone.size())), Kind::Undone, 0};
  }
  if (entry.ends_with(kBak)) {
    const std::string_view stem = entry.substr(0, entry.size() - kBak.size());
    const std::size_t dot = stem.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    const auto number = BackupNumberOf(stem.substr(dot + 1));
    if (!number) return std::nullopt;
    return Parsed{std::string(stem.substr(0, dot)), Kind::Earlier, *number};
  }
  const std::size_t dot = entry.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const auto number = BackupNumberOf(entry.substr(dot + 1));
  if (!number) return std::nullopt;
  const std::string_view stem = entry.substr(0, dot);
  if (stem.ends_with(kUndone) && stem.size() > kUndone.size()) {
    return Parsed{std::string(stem.substr(0, stem.size() - kUndone.size())), Kind::Undone, *number};
  }
  if (stem.ends_with(kBak) && stem.size() > kBak.size()) {
    return Parsed{std::string(stem.substr(0, stem.size() - kBak.size())), Kind::Later, *number};
  }
  return std::nullopt;
}

std::set<unsigned>& SetOf(BackupNumbers& numbers, Kind kind) {
  switch (kind) {
    case Kind::Later: return numbers.later;
    case Kind::Earlier: return numbers.earlier;
    case Kind::Undone: return numbers.undone;
  }
  return numbers.later;
}

struct FolderIndex {
  Stamp stamp;
  std::unordered_map<std::string, BackupNumbers> files;
};

// A few folders, the latest used last; one mutex for all, as the questions
// are few and short beside the renames around them.
constexpr std::size_t kFolders = 8;
std::mutex indexMutex;
std::array<std::optional<FolderIndex>, kFolders> folders;
std::size_t nextSlot = 0;

FolderIndex* Find(const Stamp& stamp) {
  for (auto& folder : folders) {
    if (folder && folder->stamp == stamp) return &*folder;
  }
  return nullptr;
}

// The index of the folder whose file number is that of `stamp`, whatever
// its time.
std::optional<FolderIndex>* SlotOf(const Stamp& stamp) {
  for (auto& folder : folders) {
    if (folder && folder->stamp.device == stamp.device && folder->stamp.inode == stamp.inode) return &folder;
  }
  return nullptr;
}

// Whether the highest number of each form the index knows for `name` is
// still in the folder: a folder removed and made again with the same number
// within one tick of the clock, or a backup removed within it, is then
// listed anew.
bool HighestStillThere(int dir, const std::string& name, const FolderIndex& index, SystemCalls& sys) {
  const auto found = index.files.find(name);
  if (found == index.files.end()) return true;
  const BackupNumbers& numbers = found->second;
  const auto there = [&](const std::string& entry) {
    struct stat st {};
    return sys.Fstatat(dir, entry.c_str(), &st) == 0;
  };
  if (!numbers.later.empty() && !there(BackupNameOf(name, *numbers.later.rbegin()))) return false;
  if (!numbers.earlier.empty() && !there(EarlierFormBackupNameOf(name, *numbers.earlier.rbegin()))) return false;
  return numbers.undone.empty() || there(UndoneNameOf(name, *numbers.undone.rbegin()));
}

void Note(int dir, const std::string& entry, bool added, SystemCalls& sys) {
  const auto parsed = Parse(entry);
  const std::lock_guard lock(indexMutex);
  // No folder listed yet (a run whose backups all took "<path>.bak"): no
  // index to keep up, and no need to ask which folder this is.
  if (std::none_of(folders.begin(), folders.end(), [](const auto& folder) { return folder.has_value(); })) return;
  struct stat st {};
  if (sys.Fstat(dir, &st) != 0) return;
  std::optional<FolderIndex>* slot = SlotOf(Stamp{st.st_dev, st.st_ino, 0});
  if (slot == nullptr) return;
  const auto stamp = StampOf(dir, sys);
  if (!stamp) {
    slot->reset();
    return;
  }
  FolderIndex& index = **slot;
  if (parsed) {
    std::set<unsigned>& numbers = SetOf(index.files[parsed->file], parsed->kind);
    if (added) {
      numbers.insert(parsed->number);
    } else {
      numbers.erase(parsed->number);
    }
  }
  index.stamp = *stamp;
}

}  // namespace

std::optional<unsigned> BackupNumberOf(std::string_view digits) {
  if (digits.empty() || digits.size() > 9 || digits[0] == '0') return std::nullopt;
  unsigned number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  return number;
}

std::optional<BackupNumbers> BackupNumbersOf(int dir, const std::string& name, SystemCalls& sys) {
  const auto stamp = StampOf(dir, sys);
  const std::lock_guard lock(indexMutex);
  FolderIndex* index = stamp ? Find(*stamp) : nullptr;
  if (index != nullptr && !HighestStillThere(dir, name, *index, sys)) index = nullptr;
  if (index == nullptr) {
    const std::vector<std::string> entries = sys.NamesInFolder(dir);
    if (entries.empty()) return std::nullopt;
    FolderIndex fresh;
    for (const std::string& entry : entries) {
      if (const auto parsed = Parse(entry)) SetOf(fresh.files[parsed->file], parsed->kind).insert(parsed->number);
    }
    if (!stamp) {
      const auto found = fresh.files.find(name);
      return found == fresh.files.end() ? BackupNumbers{} : found->second;
    }
    fresh.stamp = *stamp;
    std::optional<FolderIndex>* slot = SlotOf(*stamp);
    if (slot == nullptr) {
      slot = &folders[nextSlot];
      nextSlot = (nextSlot + 1) % kFolders;
    }
    *slot = std::move(fresh);
    index = &**slot;
  }
  const auto found = index->files.find(name);
  return found == index->files.end() ? BackupNumbers{} : found->second;
}

void NoteNameAdded(int dir, const std::string& entry, SystemCalls& sys) { Note(dir, entry, true, sys); }

void NoteNameRemoved(int dir, const std::string& entry, SystemCalls& sys) { Note(dir, entry, false, sys); }

}  // namespace quennow
