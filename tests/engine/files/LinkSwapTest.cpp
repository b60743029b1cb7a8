// A user who swaps names for links while a run (as root, in CI) works on
// their folder: the file for a link between the run's look and its open,
// a folder for a link after (or during) the walk of -R or a dropped folder.
// Each swap is made for real, at the moment it matters, through a hook in
// the system calls; nothing outside the folder the run was given may change
// and no copy of what a link leads to may appear in it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ConvertAll.h"
#include "FailureText.h"
#include "FolderWalk.h"
#include "OneFile.h"
#include "TempDir.h"
#include "Unprivileged.h"

namespace quennow {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

bool IsRoot() { return ::geteuid() == 0; }

// Every file under `folder` (links as links) with its bytes: what a run may
// not change outside the folder it was given.
std::map<std::string, std::string> Contents(const std::string& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string path = entry.path().string();
    if (entry.is_symlink()) {
      contents[path] = "-> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      contents[path] = *ReadFile(path);
    }
  }
  return contents;
}

// Gives `path` to the unprivileged user, as the folder and files of a user
// whom root runs on; without root everything is the running user's anyway.
void GiveAway(const std::string& path) {
  if (IsRoot()) {
    ASSERT_EQ(::lchown(path.c_str(), testing::kUnprivilegedId, testing::kUnprivilegedId), 0);
  }
}

// The real system, except that the first open of `name` for reading (no
// O_CREAT) is made while the name is exchanged with `decoy` (renameat2
// RENAME_EXCHANGE), and the two are exchanged back as soon as it returns:
// the look before and after the open sees the file, the open meets a link.
class ExchangeAtOpen : public SystemCalls {
 public:
  ExchangeAtOpen(std::string folder, std::string name, std::string decoy)
      : folder_(std::move(folder)), name_(std::move(name)), decoy_(std::move(decoy)) {}
  int Openat(int dir, const char* name, int flags, mode_t mode) override {
    if ((flags & O_CREAT) != 0 || name_ != name || exchanged) return SystemCalls::Openat(dir, name, flags, mode);
    exchanged = true;
    Exchange();
    const int fd = SystemCalls::Openat(dir, name, flags, mode);
    const int error = errno;
    Exchange();
    errno = error;
    return fd;
  }
  bool exchanged = false;

 private:
  void Exchange() {
    const std::string a = folder_ + "/" + name_;
    const std::string b = folder_ + "/" + decoy_;
    ASSERT_EQ(::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE), 0);
  }
  std::string folder_, name_, decoy_;
};

// The user's "f.txt" is exchanged with their link to root's file (a
// set-user-id program in a folder only root may enter) just while the run
// opens it: the run must never write what the link leads to into the
// user's folder, nor make a set-id file there.
TEST(LinkSwap, FileExchangedWithALinkAtTheOpenIsNeverCopiedThrough) {
  TempDir dir;
  ASSERT_EQ(::mkdir((dir / "root").c_str(), 0700), 0);
  WriteFile(dir / "root/tool", "a root program");
  ASSERT_EQ(::chmod((dir / "root/tool").c_str(), 04755), 0);
  ASSERT_EQ(::mkdir((dir / "user").c_str(), 0755), 0);
  GiveAway(dir / "user");
  WriteFile(dir / "user/f.txt", "a user text");
  GiveAway(dir / "user/f.txt");
  ASSERT_EQ(::symlink((dir / "root/tool").c_str(), (dir / "user/decoy").c_str()), 0);
  GiveAway(dir / "user/decoy");
  const auto rootBefore = Contents(dir / "root");

  ExchangeAtOpen sys(dir / "user", "f.txt", "decoy");
  const std::string failure = testing::RunFile(dir / "user/f.txt", testing::kAToB, sys);
  ASSERT_TRUE(sys.exchanged);

  EXPECT_EQ(failure, "Cannot open file \"" + (dir / "user/f.txt") + "\". The link changed while it was opened");
  EXPECT_EQ(Contents(dir / "root"), rootBefore);
  for (const auto& [path, bytes] : Contents(dir / "user")) {
    EXPECT_EQ(bytes.find("program"), std::string::npos) << path << " holds a copy of root's file";
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & (S_ISUID | S_ISGID), 0u) << path;
  }
  EXPECT_EQ(*ReadFile(dir / "user/f.txt"), "a user text");
}

// A run that cannot give the new file the original's owner (a root run on
// a file system that refuses it the owner, as NFS does to a squashed root)
// never gives it the set-id bits: the program would then run as root.
TEST(LinkSwap, SetIdBitsAreKeptOnlyWithTheOwner) {
  if (!IsRoot()) GTEST_SKIP() << "needs root: only its writes keep set-id bits";
  class OwnerRefused : public SystemCalls {
   public:
    int Fchown(int, uid_t, gid_t) override {
      errno = EPERM;
      return -1;
    }
  };
  TempDir dir;
  WriteFile(dir / "tool", "a tool");
  ASSERT_EQ(::chown((dir / "tool").c_str(), testing::kUnprivilegedId, testing::kUnprivilegedId), 0);
  ASSERT_EQ(::chmod((dir / "tool").c_str(), 06755), 0);

  OwnerRefused sys;
  EXPECT_EQ(testing::RunFile(dir / "tool", testing::kAToB, sys), "");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "tool").c_str(), &st), 0);
  EXPECT_EQ(*ReadFile(dir / "tool"), "b tool");
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
}

// The real system, as where folders cannot be opened several levels at
// once (Windows, Linux before openat2): the run opens them one by one.
class OneFolderAtATime : public SystemCalls {
 public:
  int OpenFolderAt(int dir, const char* name) override {
    if (std::string(name).find('/') != std::string::npos) {
      errno = ENOSYS;
      return -1;
    }
    return SystemCalls::OpenFolderAt(dir, name);
  }
};

// A folder below the one a walk was given, replaced by a link to a folder
// only root may enter, once the walk has listed it: neither the run (-R, a
// dropped folder) nor the restore (--restore -R) of the files found there
// may reach the folder the link leads to.
struct FolderSwapCase {
  const char* name;
  std::function<std::vector<std::string>(const std::string& folder)> walk;
  std::function<std::string(const std::string& path, SystemCalls& sys)> act;  // its failure, or ""
  bool oneByOne;  // folders opened one level at a time
};

std::vector<std::string> FilesOfWalk(const std::string& folder) { return FilesUnder(folder).files; }

// The walk of `quennow-cli --restore -R`: the files with their backups.
std::vector<std::string> RestoreWalk(const std::string& folder) {
  std::vector<std::string> found;
  for (const WalkEntry& entry : WalkFolder(folder, WalkFor::Restore)) {
    EXPECT_EQ(entry.failure, "");
    if (entry.passedOver == PassedOver::No) found.push_back(entry.path);
  }
  return found;
}

std::string RunWalked(const std::string& path, SystemCalls& sys) {
  const std::vector<std::string> paths{path};
  try {
    ConvertAll(testing::Gbk(), paths, testing::kAToB, {}, sys, 2);
  } catch (const Failure& e) {
    return e.what();
  }
  return "";
}

class FolderSwappedAfterTheWalk : public ::testing::TestWithParam<FolderSwapCase> {};

TEST_P(FolderSwappedAfterTheWalk, NeverReachesWhereTheLinkLeads) {
  TempDir dir;
  ASSERT_EQ(::mkdir((dir / "root").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((dir / "root/deeper").c_str(), 0700), 0);
  WriteFile(dir / "root/deeper/secret.txt", "a root text");
  WriteFile(dir / "root/deeper/secret.txt.bak", "a root backup");
  for (const char* path : {"d", "d/sub", "d/sub/deeper"}) ASSERT_EQ(::mkdir((dir / path).c_str(), 0755), 0);
  WriteFile(dir / "d/sub/deeper/secret.txt", "a user text");
  WriteFile(dir / "d/sub/deeper/secret.txt.bak", "a user backup");
  for (const char* path : {"d", "d/sub", "d/sub/deeper", "d/sub/deeper/secret.txt", "d/sub/deeper/secret.txt.bak"}) {
    GiveAway(dir / path);
  }
  const auto rootBefore = Contents(dir / "root");

  const std::vector<std::string> found = GetParam().walk(dir / "d");
  ASSERT_EQ(found, std::vector<std::string>{dir / "d/sub/deeper/secret.txt"});
  std::filesystem::rename(dir / "d/sub", dir / "d/moved");
  ASSERT_EQ(::symlink((dir / "root").c_str(), (dir / "d/sub").c_str()), 0);

  OneFolderAtATime oneByOne;
  SystemCalls& sys = GetParam().oneByOne ? oneByOne : SystemCalls::Real();
  EXPECT_EQ(GetParam().act(found[0], sys), "Cannot open file \"" + found[0] + "\". " + ErrorReason(ELOOP));
  EXPECT_EQ(Contents(dir / "root"), rootBefore);
  EXPECT_EQ(*ReadFile(dir / "d/moved/deeper/secret.txt"), "a user text");
}

INSTANTIATE_TEST_SUITE_P(
    LinkSwap, FolderSwappedAfterTheWalk,
    ::testing::Values(
        // FilesUnder: the walk of a folder dropped on the window (WalkFolder, as quennow-cli -R).
        FolderSwapCase{"Run", FilesOfWalk, RunWalked, false},
        FolderSwapCase{"RunOneFolderAtATime", FilesOfWalk, RunWalked, true},
        FolderSwapCase{"Restore", RestoreWalk, testing::Restore, false},
        FolderSwapCase{"RestoreOneFolderAtATime", RestoreWalk, testing::Restore, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The same swap while the walk itself goes on, between its look at "sub"
// and its opening of it: the walk passes the link over, as any link.
TEST(LinkSwap, FolderSwappedDuringTheWalkIsNotWalkedInto) {
  class SwapBeforeOpen : public SystemCalls {
   public:
    explicit SwapBeforeOpen(const TempDir& dir) : dir_(dir) {}
    int OpenFolderAt(int dir, const char* name) override {
      if (std::string(name) == "sub" && !swapped) {
        swapped = true;
        std::filesystem::rename(dir_ / "d/sub", dir_ / "d/moved");
        std::filesystem::create_directory_symlink(dir_ / "root", dir_ / "d/sub");
      }
      return SystemCalls::OpenFolderAt(dir, name);
    }
    bool swapped = false;

   private:
    const TempDir& dir_;
  };
  TempDir dir;
  ASSERT_EQ(::mkdir((dir / "root").c_str(), 0700), 0);
  WriteFile(dir / "root/secret.txt", "a root text");
  ASSERT_EQ(::mkdir((dir / "d").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir / "d/sub").c_str(), 0755), 0);
  WriteFile(dir / "d/sub/mine.txt", "a user text");

  SwapBeforeOpen sys(dir);
  const std::vector<WalkEntry> entries = WalkFolder(dir / "d", WalkFor::Run, {}, sys);
  ASSERT_TRUE(sys.swapped);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].path, dir / "d/sub");
  EXPECT_EQ(entries[0].passedOver, PassedOver::Link);
}

}  // namespace
}  // namespace quennow
