// What a run and a restore keep: every byte string that was at a file or
// its backups before is somewhere on disk afterwards, and nothing but a
// backup is ever taken for one. Each fault is made for real on disk where
// the machine allows (other users, FIFOs, links, a racing program through
// a hook at the moment it matters).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "BackupRestore.h"
#include "CodePages.h"
#include "ConvertAll.h"
#include "Failure.h"
#include "FailureText.h"
#include "FaultySystemCalls.h"
#include "FolderWalk.h"
#include "OneFile.h"
#include "TempDir.h"
#include "TemporaryNames.h"
#include "Unprivileged.h"

namespace quennow {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

using testing::kAToB;
using testing::Restore;
using testing::RunFile;

const auto Names = testing::NamesInFolder;

bool IsRoot() { return ::geteuid() == 0; }

// Something at "<path>.bak" that is no backup refuses the file before
// anything is written, naming it; the file and that thing stay as they were.
struct InTheWayCase {
  const char* name;
  std::function<void(const TempDir&)> make;  // makes "f.bak"
  const char* reason;
  bool needsRoot;
};

class BackupInTheWay : public ::testing::TestWithParam<InTheWayCase> {};

TEST_P(BackupInTheWay, RefusesTheFileAndTouchesNothing) {
  if (GetParam().needsRoot && !IsRoot()) GTEST_SKIP() << "needs root to make another user's file";
  TempDir dir;
  WriteFile(dir / "target", "elsewhere");
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0700), 0);
  WriteFile(dir / "f", "original a");
  GetParam().make(dir);
  struct stat before {};
  ASSERT_EQ(::lstat((dir / "f.bak").c_str(), &before), 0);
  const std::set<std::string> names = Names(dir);

  EXPECT_EQ(RunFile(dir / "f"), "Cannot create file \"" + (dir / "f.bak") + "\". " + GetParam().reason);
  EXPECT_EQ(*ReadFile(dir / "f"), "original a");
  EXPECT_EQ(Names(dir), names);
  struct stat after {};
  ASSERT_EQ(::lstat((dir / "f.bak").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(*ReadFile(dir / "target"), "elsewhere");
}

INSTANTIATE_TEST_SUITE_P(
    BackupRules, BackupInTheWay,
    ::testing::Values(
        InTheWayCase{"Folder", [](const TempDir& d) { ::mkdir((d / "f.bak").c_str(), 0700); },
                     "A folder of that name is in the way", false},
        InTheWayCase{"Fifo", [](const TempDir& d) { ::mkfifo((d / "f.bak").c_str(), 0600); },
                     "Something of that name that is not a file is in the way", false},
        InTheWayCase{"DanglingLink", [](const TempDir& d) { (void)!::symlink((d / "nowhere").c_str(), (d / "f.bak").c_str()); },
                     "A link of that name is in the way", false},
        InTheWayCase{"LinkToAFile", [](const TempDir& d) { (void)!::symlink((d / "target").c_str(), (d / "f.bak").c_str()); },
                     "A link of that name is in the way", false},
        InTheWayCase{"LinkToAFolder", [](const TempDir& d) { (void)!::symlink((d / "folder").c_str(), (d / "f.bak").c_str()); },
                     "A link of that name is in the way", false},
        InTheWayCase{"AnotherUsersFile",
                     [](const TempDir& d) {
                       WriteFile(d / "f.bak", "planted");
                       (void)!::chown((d / "f.bak").c_str(), testing::kUnprivilegedId, testing::kUnprivilegedId);
                     },
                     "A file of that name owned by another user is in the way", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A file the run leaves as it is needs no backup: whatever stands at
// "<path>.bak" is not looked at, and the file is not refused for it, in a
// run or a preview.
TEST_P(BackupInTheWay, FileLeftAsItIsIsNotRefused) {
  if (GetParam().needsRoot && !IsRoot()) GTEST_SKIP() << "needs root to make another user's file";
  TempDir dir;
  WriteFile(dir / "target", "elsewhere");
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0700), 0);
  WriteFile(dir / "f", "original a");
  GetParam().make(dir);
  const std::set<std::string> names = Names(dir);
  const RunSettings nothingToFind{"zzz", "b", ExportFormat::ExportKeep};

  EXPECT_EQ(RunFile(dir / "f", nothingToFind), "");
  RunBuffers buffers;
  EXPECT_FALSE(PreviewFile(testing::Gbk(), dir / "f", nothingToFind, buffers).changed);
  EXPECT_EQ(*ReadFile(dir / "f"), "original a");
  EXPECT_EQ(Names(dir), names);
}

// Something put at "<path>.bak" after the run found the name free and
// before its rename (another run, or a planted link) is never replaced,
// however the file system renames without replacing: a backup moves the
// original to the next number, anything else refuses the file.
struct PlantedCase {
  const char* name;
  int renameat2Error;  // EINVAL: a file system without RENAME_NOREPLACE
  int linkError;       // EPERM: and without hard links
  bool planted_is_a_link;
};

class BackupPlantedMeanwhile : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(BackupPlantedMeanwhile, IsNeverReplaced) {
  const PlantedCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "target", "elsewhere");
  WriteFile(dir / "f", "a");
  testing::FaultySystemCalls sys;
  sys.renameat2Error = c.renameat2Error;
  sys.linkError = c.linkError;
  bool planted = false;
  sys.beforeRename = [&](const char*, const char* to) {
    if (planted || std::string(to) != "f.bak") return;
    planted = true;
    if (c.planted_is_a_link) {
      ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "f.bak").c_str()), 0);
    } else {
      WriteFile(dir / "f.bak", "another run's");
    }
  };

  const std::string failure = RunFile(dir / "f", kAToB, sys);
  ASSERT_TRUE(planted);
  EXPECT_EQ(*ReadFile(dir / "target"), "elsewhere");
  if (c.planted_is_a_link) {
    EXPECT_EQ(failure, "Cannot create file \"" + (dir / "f.bak") + "\". A link of that name is in the way");
    EXPECT_EQ(*ReadFile(dir / "f"), "a");
    struct stat st {};
    ASSERT_EQ(::lstat((dir / "f.bak").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Names(dir), (std::set<std::string>{"f", "f.bak", "target"}));
  } else {
    EXPECT_EQ(failure, "");
    EXPECT_EQ(*ReadFile(dir / "f"), "b");
    EXPECT_EQ(*ReadFile(dir / "f.bak"), "another run's");
    EXPECT_EQ(*ReadFile(dir / "f.bak.1"), "a");
  }
}

INSTANTIATE_TEST_SUITE_P(BackupRules, BackupPlantedMeanwhile,
                         ::testing::Values(PlantedCase{"LinkNoReplaceRename", 0, 0, true},
                                           PlantedCase{"LinkByHardLink", EINVAL, 0, true},
                                           PlantedCase{"LinkByReservation", EINVAL, EPERM, true},
                                           PlantedCase{"BackupNoReplaceRename", 0, 0, false},
                                           PlantedCase{"BackupByHardLink", EINVAL, 0, false},
                                           PlantedCase{"BackupByReservation", EINVAL, EPERM, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The new file gets the original's permission bits whatever the umask took
// from those it was created with, set-id bits included (the owner is kept).
TEST(BackupRules, PermissionBitsAreKeptUnderAnyUmask) {
  const mode_t before = ::umask(077);
  for (const mode_t mode : {0666, 0664, 0640, 0604, 0755, 0700, 04755, 0444}) {
    TempDir dir;
    WriteFile(dir / "f", "a");
    ASSERT_EQ(::chmod((dir / "f").c_str(), mode), 0);
    EXPECT_EQ(RunFile(dir / "f"), "") << std::oct << mode;
    struct stat st {};
    ASSERT_EQ(::stat((dir / "f").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(*ReadFile(dir / "f"), "b");
  }
  ::umask(before);
}

// Another program appends to the file while the run reads it: the run
// refuses the file, and the appended line is in it.
TEST(BackupRules, FileChangedWhileReadIsRefusedWithItsNewLines) {
  class Appending : public testing::FaultySystemCalls {
   public:
    std::string path;
    bool appended = false;
    ssize_t Pread(int fd, void* buffer, std::size_t count, off_t offset) override {
      const ssize_t n = FaultySystemCalls::Pread(fd, buffer, count, offset);
      if (!appended) {
        appended = true;
        const int out = ::open(path.c_str(), O_WRONLY | O_APPEND);
        (void)!::write(out, "line 2\n", 7);
        ::close(out);
      }
      return n;
    }
  };
  TempDir dir;
  WriteFile(dir / "f", "line 1\n");
  Appending sys;
  sys.path = dir / "f";
  EXPECT_EQ(RunFile(dir / "f", {"line", "LINE", ExportFormat::ExportKeep}, sys),
            "Cannot create file \"" + (dir / "f") + "\". The file changed while it was read; nothing was written");
  EXPECT_EQ(*ReadFile(dir / "f"), "line 1\nline 2\n");
  EXPECT_EQ(Names(dir), std::set<std::string>{"f"});
}

// A program appending through a descriptor it holds keeps writing into
// the original after the run: those lines are in the backup.
TEST(BackupRules, LinesAppendedAfterTheRunGoToTheBackup) {
  TempDir dir;
  WriteFile(dir / "f", "a\n");
  const int writer = ::open((dir / "f").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(RunFile(dir / "f"), "");
  ASSERT_EQ(::write(writer, "late\n", 5), 5);
  ::close(writer);
  EXPECT_EQ(*ReadFile(dir / "f"), "b\n");
  EXPECT_EQ(*ReadFile(dir / "f.bak"), "a\nlate\n");
}

// Only a regular file is ever put back; anything else refuses the restore
// and the file stays as it is.
TEST(BackupRules, RestoreTakesOnlyARegularFile) {
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> make;
  };
  for (const Case& c : {Case{"fifo", [](const TempDir& d) { ::mkfifo((d / "f.bak").c_str(), 0600); }},
                        Case{"dangling link",
                             [](const TempDir& d) { (void)!::symlink((d / "nowhere").c_str(), (d / "f.bak").c_str()); }},
                        Case{"folder", [](const TempDir& d) { ::mkdir((d / "f.bak").c_str(), 0700); }}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "f", "current");
    c.make(dir);
    EXPECT_NE(Restore(dir / "f"), "");
    EXPECT_EQ(*ReadFile(dir / "f"), "current");
    EXPECT_EQ(Names(dir), (std::set<std::string>{"f", "f.bak"}));
  }
}

// A run killed while it held the backup name by a reservation (on a file
// system without hard links) left an empty file without permission bits:
// never a backup; the next run takes the name.
TEST(BackupRules, ReservationLeftByAKilledRunIsNeverABackup) {
  TempDir dir;
  WriteFile(dir / "f", "a");
  const int reservation = ::open((dir / "f.bak").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0);
  ASSERT_GE(reservation, 0);
  ::close(reservation);
  ASSERT_EQ(RunFile(dir / "f"), "");
  EXPECT_EQ(*ReadFile(dir / "f"), "b");
  EXPECT_EQ(*ReadFile(dir / "f.bak"), "a");
  EXPECT_EQ(Names(dir), (std::set<std::string>{"f", "f.bak"}));
}

// A folder swapped for a link while the run works: every step stays in the
// folder the run opened.
TEST(BackupRules, FolderSwappedForALinkMidRunChangesNothingElsewhere) {
  TempDir dir;
  ASSERT_EQ(::mkdir((dir / "user").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir / "victim").c_str(), 0755), 0);
  WriteFile(dir / "user/passwd", "a");
  WriteFile(dir / "victim/passwd", "secret");
  testing::FaultySystemCalls sys;
  bool swapped = false;
  sys.beforeRename = [&](const char*, const char*) {
    if (swapped) return;
    swapped = true;
    std::filesystem::rename(testing::PathOf(dir / "user"), testing::PathOf(dir / "moved"));
    std::filesystem::create_directory_symlink(testing::PathOf(dir / "victim"), testing::PathOf(dir / "user"));
  };
  EXPECT_EQ(RunFile(dir / "user/passwd", kAToB, sys), "");
  EXPECT_EQ(*ReadFile(dir / "victim/passwd"), "secret");
  EXPECT_FALSE(Exists(dir / "victim/passwd.bak"));
  EXPECT_EQ(*ReadFile(dir / "moved/passwd"), "b");
  EXPECT_EQ(*ReadFile(dir / "moved/passwd.bak"), "a");
}

// A privileged run does not follow another user's link to a file that user
// does not own: it would copy what the user may not read into their folder.
TEST(BackupRules, PrivilegedRunRefusesAnotherUsersLinkToAFileNotTheirs) {
  if (!IsRoot()) GTEST_SKIP() << "needs root";
  TempDir dir;
  WriteFile(dir / "shadow", "root only a");
  ASSERT_EQ(::chmod((dir / "shadow").c_str(), 0600), 0);
  ASSERT_EQ(::symlink((dir / "shadow").c_str(), (dir / "link").c_str()), 0);
  ASSERT_EQ(::lchown((dir / "link").c_str(), testing::kUnprivilegedId, testing::kUnprivilegedId), 0);
  EXPECT_EQ(RunFile(dir / "link"), "Cannot open file \"" + (dir / "link") + "\". " + ErrorReason(EACCES));
  EXPECT_EQ(Names(dir), (std::set<std::string>{"shadow", "link"}));
}

// An access control list is kept; the group bits are not widened to its mask.
TEST(BackupRules, AccessControlListIsKept) {
  TempDir dir;
  WriteFile(dir / "f", "a");
  ASSERT_EQ(::chmod((dir / "f").c_str(), 0640), 0);
  // user::rw- user:65534:rw- group::r-- mask::rw- other::---, in the kernel's form.
  const unsigned char acl[] = {2, 0, 0, 0,                                    // version
                               1, 0, 6, 0, 0xff, 0xff, 0xff, 0xff,            // USER_OBJ rw
                               2, 0, 6, 0, 0xfe, 0xff, 0, 0,                  // USER 65534 rw
                               4, 0, 4, 0, 0xff, 0xff, 0xff, 0xff,            // GROUP_OBJ r
                               0x10, 0, 6, 0, 0xff, 0xff, 0xff, 0xff,         // MASK rw
                               0x20, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};        // OTHER
  if (::setxattr((dir / "f").c_str(), "system.posix_acl_access", acl, sizeof acl, 0) != 0) {
    GTEST_SKIP() << "no access control lists here: " << ErrorReason(errno);
  }
  ASSERT_EQ(RunFile(dir / "f"), "");
  unsigned char kept[sizeof acl] = {};
  ASSERT_EQ(::getxattr((dir / "f").c_str(), "system.posix_acl_access", kept, sizeof kept), static_cast<ssize_t>(sizeof acl));
  EXPECT_EQ(std::vector<unsigned char>(kept, kept + sizeof kept), std::vector<unsigned char>(acl, acl + sizeof acl));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "f").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0660u);  // the group bits show the mask, as before
  EXPECT_EQ(*ReadFile(dir / "f"), "b");
}

// When the list cannot be copied, the file is refused rather than written
// with wider access.
TEST(BackupRules, AccessControlListThatCannotBeKeptRefusesTheFile) {
  class NoAttributes : public testing::FaultySystemCalls {
   public:
    int CopyExtendedAttributes(int, int) override {
      errno = ENOTSUP;
      return -1;
    }
  };
  TempDir dir;
  WriteFile(dir / "f", "a");
  NoAttributes sys;
  EXPECT_EQ(RunFile(dir / "f", kAToB, sys), "Cannot create file \"" + (dir / "f") + "\". " + ErrorReason(ENOTSUP));
  EXPECT_EQ(Names(dir), std::set<std::string>{"f"});
}

// A real full file system, a small one mounted in a private mount
// namespace: the run fails naming the file and the reason, and the file,
// its backup and the folder are as they were.
TEST(BackupRules, FullFileSystemChangesNothing) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to mount";
  TempDir dir;
  const std::string mountPoint = dir / "small";
  ASSERT_EQ(::mkdir(mountPoint.c_str(), 0700), 0);
  const std::string report = testing::RunInChild([&]() -> std::string {
    if (::unshare(CLONE_NEWNS) != 0) return "skip: unshare: " + ErrorReason(errno);
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "skip: private mounts";
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0) return "skip: tmpfs: " + ErrorReason(errno);
    const std::string file = mountPoint + "/f";
    const std::string original(600000, 'a');
    WriteFile(file, original);
    WriteFile(file + ".bak", "earlier");
    const std::string filler(1 << 20, 'x');
    const int fill = ::open((mountPoint + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
    while (::write(fill, filler.data(), 4096) > 0) {
    }
    ::close(fill);
    std::string result = RunFile(file) + "\n";
    result += *ReadFile(file) == original ? "file kept\n" : "file changed\n";
    result += *ReadFile(file + ".bak") == "earlier" ? "backup kept\n" : "backup changed\n";
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(mountPoint)) names.insert(entry.path().filename());
    for (const std::string& name : names) result += name + "\n";
    return result;
  });
  if (report.starts_with("skip: ")) GTEST_SKIP() << report;
  EXPECT_EQ(report, "Stream write error \"" + mountPoint + "/f\". " + ErrorReason(ENOSPC) +
                        "\nfile kept\nbackup kept\n" + "f\nf.bak\nfiller\n");
}

// Whether this folder's file system keeps the extended attributes in which
// a run marks what it made.
bool KeepsRunMarks(const TempDir& dir) {
  WriteFile(dir / "probe", "");
  const bool keeps = ::setxattr((dir / "probe").c_str(), "user.quennow.probe", "1", 1, 0) == 0;
  ::unlink((dir / "probe").c_str());
  return keeps;
}

// Hidden files: one a run left is removed by the next run in that folder
// unless a live run holds it; a user's own file of that name is never
// removed; none is ever taken by a walk.
TEST(BackupRules, StaleHiddenFilesAreRemovedAndNeverTaken) {
  TempDir dir;
  if (!KeepsRunMarks(dir)) GTEST_SKIP() << "no extended attributes here";
  WriteFile(dir / "f", "a");
  const std::string stale = FreshTemporaryName();
  const std::string live = FreshTemporaryName();
  const std::string users = ".quennow-0123456789abcdef.tmp";
  WriteFile(dir / stale, "half written");
  WriteFile(dir / live, "being written");
  WriteFile(dir / users, "the user's own");
  // As a run marks its hidden files.
  for (const std::string& name : {stale, live}) {
    ASSERT_EQ(::setxattr((dir / name).c_str(), "user.quennow.made", "hidden", 6, 0), 0);
  }
  const int holder = ::open((dir / live).c_str(), O_RDONLY);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  EXPECT_EQ(FilesUnder(dir.Path()).files, std::vector<std::string>{dir / "f"});
  ASSERT_EQ(RunFile(dir / "f"), "");
  EXPECT_FALSE(Exists(dir / stale));
  EXPECT_EQ(*ReadFile(dir / live), "being written");
  EXPECT_EQ(*ReadFile(dir / users), "the user's own");
  ::close(holder);
}

// A user's own "db.bak", which no run made, is never put back where "db" is
// gone: a restore over the folder passes it by, and one of "db" itself
// refuses. A backup a run made of a file that is gone still comes back, also
// where the run could not mark it (a read-only file; root marks any).
TEST(BackupRules, RestoreOfAFileThatIsGoneTakesOnlyARunsBackup) {
  TempDir dir;
  if (!KeepsRunMarks(dir)) GTEST_SKIP() << "no extended attributes here";
  WriteFile(dir / "db.bak", "the user's own");
  WriteFile(dir / "kept", "a");
  WriteFile(dir / "readonly", "a");
  ASSERT_EQ(::chmod((dir / "readonly").c_str(), 0444), 0);
  ASSERT_EQ(RunFile(dir / "kept"), "");
  ASSERT_EQ(RunFile(dir / "readonly"), "");
  ASSERT_EQ(::unlink((dir / "kept").c_str()), 0);
  ASSERT_EQ(::unlink((dir / "readonly").c_str()), 0);

  std::vector<std::string> restorable;
  for (const WalkEntry& entry : WalkFolder(dir.Path(), WalkFor::Restore)) {
    if (HasBackup(entry.path)) restorable.push_back(entry.path);
  }
  EXPECT_EQ(restorable, (std::vector<std::string>{dir / "kept", dir / "readonly"}));
  EXPECT_EQ(Restore(dir / "db"), "Cannot restore file \"" + (dir / "db") + "\" from \"" + (dir / "db.bak") +
                                     "\". No run of this program made that file, and the file it would replace is gone");
  for (const std::string& path : restorable) EXPECT_EQ(Restore(path), "") << path;
  EXPECT_EQ(Names(dir), (std::set<std::string>{"db.bak", "kept", "readonly"}));
  EXPECT_EQ(*ReadFile(dir / "db.bak"), "the user's own");
  EXPECT_EQ(*ReadFile(dir / "kept"), "a");
}

// An ordinary user's run cannot mark a read-only original (setting the
// mark needs write permission): its backup is still a run's for a restore
// of the file once it is gone, while the user's own writable "db.bak" is not.
TEST(BackupRules, UnmarkableBackupOfAReadOnlyFileIsStillRestored) {
  TempDir dir;
  if (!KeepsRunMarks(dir)) GTEST_SKIP() << "no extended attributes here";
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
  const std::string report = testing::RunUnprivileged([&] {
    WriteFile(dir / "readonly", "a");
    WriteFile(dir / "db.bak", "the user's own");
    if (::chmod((dir / "readonly").c_str(), 0444) != 0) return std::string("chmod failed");
    std::string result = RunFile(dir / "readonly") + "|";
    char mark[16];
    result += ::getxattr((dir / "readonly.bak").c_str(), "user.quennow.made", mark, sizeof mark) < 0 ? "unmarked|"
                                                                                                    : "marked|";
    ::unlink((dir / "readonly").c_str());
    result += HasBackup(dir / "readonly") ? "restorable|" : "passed over|";
    result += HasBackup(dir / "db") ? "db restorable|" : "db passed over|";
    return result + Restore(dir / "readonly");
  });
  EXPECT_EQ(report, "|unmarked|restorable|db passed over|");
  EXPECT_EQ(*ReadFile(dir / "readonly"), "a");
}

TEST(BackupRules, TemporaryNamesHaveOneForm) {
  EXPECT_TRUE(IsTemporaryName(FreshTemporaryName()));
  for (const char* name : {".quennow-0123456789abcdef.tmp"}) EXPECT_TRUE(IsTemporaryName(name)) << name;
  for (const char* name : {".quennow-0123456789abcdeg.tmp", ".quennow-0123456789abcde.tmp", "quennow-0123456789abcdef.tmp",
                           ".quennow-0123456789abcdef.tmpx", ".quennow-0123456789ABCDEF.tmp"}) {
    EXPECT_FALSE(IsTemporaryName(name)) << name;
  }
}

// With --sync the new file and the folder are flushed; a flush that fails
// refuses the file and leaves the original.
TEST(BackupRules, DurableRunFlushesAndAFailedFlushRefuses) {
  class FailingSync : public testing::FaultySystemCalls {
   public:
    int syncs = 0;
    int Fsync(int) override {
      ++syncs;
      errno = EIO;
      return -1;
    }
  };
  TempDir dir;
  WriteFile(dir / "f", "a");
  FailingSync sys;
  RunSettings durable = kAToB;
  durable.durable = true;
  EXPECT_EQ(RunFile(dir / "f", durable, sys), "Stream write error \"" + (dir / "f") + "\". " + ErrorReason(EIO));
  EXPECT_EQ(sys.syncs, 1);
  EXPECT_EQ(Names(dir), std::set<std::string>{"f"});
  EXPECT_EQ(RunFile(dir / "f", durable), "");
  EXPECT_EQ(*ReadFile(dir / "f"), "b");
}

}  // namespace
}  // namespace quennow
