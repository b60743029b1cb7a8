#include "ConvertAll.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AnsiConversion.h"
#include "FailureText.h"
#include "Replacement.h"
#include "ReplacementTable.h"
#include "Failure.h"
#include "FaultySystemCalls.h"
#include "FolderWalk.h"
#include "OneFile.h"
#include "ProcessSetUp.h"
#include "CodePages.h"
#include "TempDir.h"
#include "Wtf8.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace quennow {
namespace {

using testing::Exists;
using testing::Hex;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

using testing::Gbk;

// Runs over `paths`, returning the rows reported done and the failure text.
struct RunOutcome {
  std::vector<std::size_t> done;
  std::string failure;
};

RunOutcome RunOver(const std::vector<std::string>& paths, const RunSettings& settings,
               SystemCalls& sys = SystemCalls::Real()) {
  RunOutcome outcome;
  try {
    ConvertAll(Gbk(), paths, settings, [&](std::size_t i) { outcome.done.push_back(i); }, sys);
  } catch (const Failure& e) {
    outcome.failure = e.what();
  }
  return outcome;
}

using testing::kAToB;
// The names in a folder: a run leaves no file of its own behind.
const auto Names = testing::NamesInFolder;

TEST(ConvertAll, BacksUpAndWritesEachFile) {
  TempDir dir;
  WriteFile(dir / "one.txt", "aaa");
  WriteFile(dir / "two.txt", Hex("EF BB BF") + "xa");
  const RunOutcome outcome = RunOver({dir / "one.txt", dir / "two.txt"}, kAToB);
  EXPECT_EQ(outcome.failure, "");
  EXPECT_EQ(outcome.done, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(*ReadFile(dir / "one.txt"), "bbb");
  EXPECT_EQ(*ReadFile(dir / "one.txt.bak"), "aaa");
  EXPECT_EQ(*ReadFile(dir / "two.txt"), "xb");  // the mark is gone
  EXPECT_EQ(*ReadFile(dir / "two.txt.bak"), Hex("EF BB BF") + "xa");
  EXPECT_EQ(Names(dir), (std::set<std::string>{"one.txt", "one.txt.bak", "two.txt", "two.txt.bak"}));
}

TEST(ConvertAll, SecondRunKeepsTheFirstBackupAndAppliesAgain) {
  TempDir dir;
  WriteFile(dir / "f", "a");
  RunOver({dir / "f"}, RunSettings{"a", "aa", ExportFormat::ExportKeep});
  const RunOutcome second = RunOver({dir / "f"}, RunSettings{"a", "aa", ExportFormat::ExportKeep});
  EXPECT_EQ(second.failure, "");
  EXPECT_EQ(*ReadFile(dir / "f"), "aaaa");
  EXPECT_EQ(*ReadFile(dir / "f.bak"), "a");
}

TEST(ConvertAll, SamePathTwiceInOneRun) {
  TempDir dir;
  WriteFile(dir / "f", "a");
  const RunOutcome outcome = RunOver({dir / "f", dir / "f"}, RunSettings{"a", "ab", ExportFormat::ExportKeep});
  EXPECT_EQ(outcome.done.size(), 2u);
  EXPECT_EQ(*ReadFile(dir / "f"), "abb");
  EXPECT_EQ(*ReadFile(dir / "f.bak"), "a");
}

TEST(ConvertAll, FailureOnSecondOfThreeEndsTheRunThere) {
  TempDir dir;
  WriteFile(dir / "1", "a");
  WriteFile(dir / "3", "a");
  const RunOutcome outcome = RunOver({dir / "1", dir / "2", dir / "3"}, kAToB);
  EXPECT_EQ(outcome.done, (std::vector<std::size_t>{0}));
  EXPECT_EQ(outcome.failure, "Cannot open file \"" + (dir / "2") + "\". " + ErrorReason(ENOENT));
  EXPECT_EQ(*ReadFile(dir / "1"), "b");
  EXPECT_EQ(*ReadFile(dir / "3"), "a");
  EXPECT_FALSE(Exists(dir / "3.bak"));
  EXPECT_FALSE(Exists(dir / "2.bak"));
}

TEST(ConvertAll, RelativePathsResolveAgainstTheCurrentDirectory) {
  TempDir dir;
  testing::CurrentDirectory cd(dir.Path());
  std::filesystem::create_directory(dir.Path() / "sub");
  WriteFile("sub/r.txt", "a");
  EXPECT_EQ(RunOver({"sub/r.txt"}, kAToB).failure, "");
  EXPECT_EQ(*ReadFile(dir / "sub/r.txt.bak"), "a");
}

// The files of one folder that follow one another share its opened folder
// where the platform keeps folders from file to file (FileSite.h), and each
// file opens its own elsewhere. A file of another folder in between gets
// that folder: each file and its backup land in their own folder; and what
// the run kept goes with it, so that a folder it held can be renamed as
// soon as it is over.
struct FolderVisitCase {
  const char* name;
  std::function<std::vector<std::string>(const TempDir& dir)> paths;
  int folderOpensWhereKept;
};

class FilesOfOneFolderInTurn : public ::testing::TestWithParam<FolderVisitCase> {};

TEST_P(FilesOfOneFolderInTurn, ShareItsOpenedFolderAndLandInTheirOwn) {
  class CountingFolders : public testing::FaultySystemCalls {
   public:
    int folderOpens = 0;
    int OpenFolder(const char* path) override {
      ++folderOpens;
      return FaultySystemCalls::OpenFolder(path);
    }
  };
  TempDir dir;
  for (const char* folder : {"a", "b"}) ASSERT_TRUE(std::filesystem::create_directory(dir.Path() / folder));
  // Contents of their own, so that a file written into the wrong folder shows.
  WriteFile(dir / "a/1.txt", "a");
  WriteFile(dir / "a/2.txt", "a");
  WriteFile(dir / "a/3.txt", "aaa");
  WriteFile(dir / "b/1.txt", "aa");
  const std::vector<std::string> paths = GetParam().paths(dir);
  CountingFolders sys;
  EXPECT_EQ(RunOver(paths, kAToB, sys).failure, "");
  EXPECT_EQ(sys.folderOpens, kFolderKeptFromFileToFile ? GetParam().folderOpensWhereKept : 4);
  const auto names = [&](const char* folder) {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / folder)) {
      found.insert(testing::Utf8Of(entry.path().filename()));
    }
    return found;
  };
  EXPECT_EQ(names("a"), (std::set<std::string>{"1.txt", "1.txt.bak", "2.txt", "2.txt.bak", "3.txt", "3.txt.bak"}));
  EXPECT_EQ(names("b"), (std::set<std::string>{"1.txt", "1.txt.bak"}));
  EXPECT_EQ(*ReadFile(dir / "a/1.txt"), "b");
  EXPECT_EQ(*ReadFile(dir / "a/3.txt"), "bbb");
  EXPECT_EQ(*ReadFile(dir / "b/1.txt"), "bb");
  EXPECT_EQ(*ReadFile(dir / "b/1.txt.bak"), "aa");
  std::error_code renamed;
  std::filesystem::rename(dir.Path() / "b", dir.Path() / "c", renamed);
  EXPECT_FALSE(renamed) << renamed.message();
}

INSTANTIATE_TEST_SUITE_P(
    ConvertAll, FilesOfOneFolderInTurn,
    ::testing::Values(
        FolderVisitCase{"Listed",
                        [](const TempDir& dir) {
                          return std::vector<std::string>{dir / "a/1.txt", dir / "a/2.txt", dir / "b/1.txt",
                                                          dir / "a/3.txt"};
                        },
                        3},
        // Opened below the walk's folder: that one as named, each below it inside it.
        FolderVisitCase{"Walked", [](const TempDir& dir) { return FilesUnder(testing::Utf8Of(dir.Path())).files; }, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A file rewritten to its own size while the run reads it, as an editor
// saving in place does, is refused by its modification time.
TEST(ConvertAll, FileRewrittenToItsSizeWhileReadIsRefused) {
  class Rewriting : public testing::FaultySystemCalls {
   public:
    std::string path;
    bool rewritten = false;
    ssize_t Pread(int fd, void* buffer, std::size_t count, off_t offset) override {
      const ssize_t n = FaultySystemCalls::Pread(fd, buffer, count, offset);
      if (!rewritten) {
        rewritten = true;
        const auto before = std::filesystem::last_write_time(testing::PathOf(path));
        std::ofstream(testing::PathOf(path), std::ios::binary | std::ios::in | std::ios::out) << "c";
        std::filesystem::last_write_time(testing::PathOf(path), before + std::chrono::seconds(10));
      }
      return n;
    }
  };
  TempDir dir;
  WriteFile(dir / "f", "a");
  Rewriting sys;
  sys.path = dir / "f";
  EXPECT_EQ(RunOver({dir / "f"}, kAToB, sys).failure,
            "Cannot create file \"" + (dir / "f") + "\". The file changed while it was read; nothing was written");
  EXPECT_EQ(*ReadFile(dir / "f"), "c");
  EXPECT_EQ(Names(dir), std::set<std::string>{"f"});
}

#ifndef _WIN32
// ".." is resolved by the system through the folders it reaches: the message
// names the path as tried, never a file that text-folding would point at.
// (Windows itself folds ".." by text, and symlinks need a privilege there.)
TEST(ConvertAll, DotDotIsNamedAsTheSystemTriedIt) {
  TempDir dir;
  testing::CurrentDirectory cd(dir.Path());
  WriteFile("exists.txt", "a");
  ASSERT_EQ(::mkdir("deep", 0700), 0);
  ASSERT_EQ(::mkdir("deep/sub", 0700), 0);
  ASSERT_EQ(::symlink("deep/sub", "link"), 0);
  WriteFile("deep/x.txt", "a");
  // No folder "nosuchdir": the open fails although exists.txt is there.
  EXPECT_EQ(RunOver({"nosuchdir/../exists.txt"}, kAToB).failure,
            "Cannot open file \"" + (dir / "nosuchdir/../exists.txt") + "\". " + ErrorReason(ENOENT));
  EXPECT_EQ(*ReadFile(dir / "exists.txt"), "a");
  // Through the link ".." is deep, not the current folder.
  EXPECT_EQ(RunOver({"link/../exists.txt"}, kAToB).failure,
            "Cannot open file \"" + (dir / "link/../exists.txt") + "\". " + ErrorReason(ENOENT));
  EXPECT_EQ(RunOver({"link/../x.txt"}, kAToB).failure, "");
  EXPECT_EQ(*ReadFile(dir / "deep/x.txt"), "b");
  EXPECT_EQ(*ReadFile(dir / "deep/x.txt.bak"), "a");
  EXPECT_EQ(*ReadFile(dir / "exists.txt"), "a");
}
#endif

TEST(ConvertAll, CreateFailingLeavesTheFileUntouched) {
  TempDir dir;
  WriteFile(dir / "f", "original");
  testing::FaultySystemCalls sys;
  sys.createError = EACCES;
  const RunOutcome outcome = RunOver({dir / "f"}, kAToB, sys);
  EXPECT_EQ(outcome.failure, "Cannot create file \"" + (dir / "f") + "\". " + ErrorReason(EACCES));
  EXPECT_EQ(*ReadFile(dir / "f"), "original");
  EXPECT_EQ(Names(dir), std::set<std::string>{"f"});
}

#ifndef _WIN32  // nameless files, hard links and renameat2
// The last step failing puts the original back at its path and leaves
// nothing else, whichever way the system renames.
TEST(ConvertAll, NewFileThatCannotTakeThePathLeavesTheOriginalThere) {
  struct Case {
    const char* name;
    int renameat2Error;    // EINVAL: no RENAME_NOREPLACE (link and unlink instead)
    int unnamedError;      // EOPNOTSUPP: no nameless files
    int linkUnnamedError;  // naming the nameless file
  };
  for (const Case& c : {Case{"nameless file cannot be named", 0, 0, EACCES},
                        Case{"without RENAME_NOREPLACE, nameless file cannot be named", EINVAL, 0, EACCES}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "f", "original");
    testing::FaultySystemCalls sys;
    sys.renameat2Error = c.renameat2Error;
    sys.unnamedError = c.unnamedError;
    sys.linkUnnamedError = c.linkUnnamedError;
    const RunOutcome outcome = RunOver({dir / "f"}, kAToB, sys);
    EXPECT_EQ(outcome.failure, "Cannot create file \"" + (dir / "f") + "\". " + ErrorReason(EACCES));
    EXPECT_EQ(*ReadFile(dir / "f"), "original");
    EXPECT_EQ(Names(dir), std::set<std::string>{"f"});
  }
}

#endif

// A new file with a hidden name from the start (Windows, file systems
// without nameless files) that cannot take the path: renamed by its name
// (POSIX) or through its open handle (Windows), the step fails, the
// original goes back, and the new file is removed.
TEST(ConvertAll, NamedNewFileThatCannotTakeThePathLeavesTheOriginalThere) {
  TempDir dir;
  WriteFile(dir / "f", "original");
  testing::FaultySystemCalls sys;
  sys.unnamedError = EOPNOTSUPP;
  sys.beforeRename = [&](const char* from, const char*) {
    const int error = IsTemporaryName(from) ? EACCES : 0;
    sys.renameat2Error = error;
    sys.renameOpenError = error;
  };
  const RunOutcome outcome = RunOver({dir / "f"}, kAToB, sys);
  EXPECT_EQ(outcome.failure, "Cannot create file \"" + (dir / "f") + "\". " + ErrorReason(EACCES));
  EXPECT_EQ(*ReadFile(dir / "f"), "original");
  EXPECT_EQ(Names(dir), std::set<std::string>{"f"});
}

#ifndef _WIN32  // hard links and renameat2
// When even the original cannot go back, the message says where it is.
TEST(ConvertAll, OriginalThatCannotGoBackIsNamed) {
  TempDir dir;
  WriteFile(dir / "f", "original");
  testing::FaultySystemCalls sys;
  sys.linkUnnamedError = EACCES;
  int renames = 0;
  sys.beforeRename = [&](const char*, const char*) { sys.renameat2Error = ++renames == 2 ? EIO : 0; };
  EXPECT_EQ(RunOver({dir / "f"}, kAToB, sys).failure, "Cannot create file \"" + (dir / "f") + "\". " +
                                                          ErrorReason(EACCES) + ". The original is at \"" +
                                                          (dir / "f.bak") + "\"");
  EXPECT_EQ(*ReadFile(dir / "f.bak"), "original");
  EXPECT_EQ(Names(dir), std::set<std::string>{"f.bak"});
}
#endif

TEST(ConvertAll, CreateFailingBesideAnExistingBackupLeavesBothUntouched) {
  TempDir dir;
  WriteFile(dir / "f", "original");
  WriteFile(dir / "f.bak", "old backup");
  testing::FaultySystemCalls sys;
  sys.createError = EROFS;
  EXPECT_EQ(RunOver({dir / "f"}, kAToB, sys).failure,
            "Cannot create file \"" + (dir / "f") + "\". " + ErrorReason(EROFS));
  EXPECT_EQ(*ReadFile(dir / "f"), "original");
  EXPECT_EQ(*ReadFile(dir / "f.bak"), "old backup");
}

#ifndef _WIN32  // the POSIX rename steps; Windows moves with MoveFileExW
// Without its backup a file is never rewritten: any failure to give the
// file its backup name but a taken name refuses the file, and nothing on
// disk changes.
TEST(ConvertAll, RenameFailingForAnotherReasonRefusesTheFile) {
  for (const int error : {EACCES, EROFS, EIO, ENOSPC}) {
    TempDir dir;
    WriteFile(dir / "1", "a");
    WriteFile(dir / "f", "original");
    testing::FaultySystemCalls sys;
    sys.renameat2Error = error;
    const RunOutcome outcome = RunOver({dir / "f", dir / "1"}, kAToB, sys);
    EXPECT_EQ(outcome.failure, "Cannot create file \"" + (dir / "f.bak") + "\". " + ErrorReason(error));
    EXPECT_TRUE(outcome.done.empty());
    EXPECT_EQ(*ReadFile(dir / "f"), "original");
    EXPECT_FALSE(Exists(dir / "f.bak"));
    EXPECT_EQ(*ReadFile(dir / "1"), "a");  // the run ended there
  }
}
#endif

#ifndef _WIN32  // name limits and their errors differ on Windows
TEST(ConvertAll, NameWhoseBackupNameIsTooLongIsRefused) {
  TempDir dir;
  testing::CurrentDirectory cd(dir.Path());
  const std::string name(253, 'n');  // a valid name; with ".bak" over NAME_MAX
  WriteFile(name, "original");
  EXPECT_EQ(RunOver({name}, kAToB).failure,
            "Cannot create file \"" + (dir / name) + ".bak\". " + ErrorReason(ENAMETOOLONG));
  EXPECT_EQ(*ReadFile(dir / name), "original");
}
#endif

#ifndef _WIN32  // POSIX renames' fallbacks; Windows moves with MoveFileExW alone
// Where the file system lacks RENAME_NOREPLACE, or hard links too, the run
// still backs up a new file and keeps an existing backup.
TEST(ConvertAll, BacksUpOnFileSystemsWithoutNoReplaceOrLinks) {
  struct Case {
    int renameat2Error;
    int linkError;
  };
  for (const Case c : {Case{EINVAL, 0}, Case{EINVAL, EPERM}}) {
    TempDir dir;
    WriteFile(dir / "f", "a");
    testing::FaultySystemCalls sys;
    sys.renameat2Error = c.renameat2Error;
    sys.linkError = c.linkError;
    EXPECT_EQ(RunOver({dir / "f"}, RunSettings{"a", "aa", ExportFormat::ExportKeep}, sys).failure, "");
    EXPECT_EQ(*ReadFile(dir / "f"), "aa");
    EXPECT_EQ(*ReadFile(dir / "f.bak"), "a");
    EXPECT_EQ(RunOver({dir / "f"}, RunSettings{"a", "aa", ExportFormat::ExportKeep}, sys).failure, "");
    EXPECT_EQ(*ReadFile(dir / "f"), "aaaa");
    EXPECT_EQ(*ReadFile(dir / "f.bak"), "a");
    EXPECT_EQ(*ReadFile(dir / "f.bak.1"), "aa");
  }
}
#endif

TEST(ConvertAll, FailedWriteLeavesTheOriginalAtItsPath) {
  struct Case {
    const char* name;
    std::size_t writeBudget;
    bool lateWriteError;  // the close (or the flush) after the last write fails
  };
  for (const Case& c : {Case{"nothing written", 0, false}, Case{"partly written", 100, false},
                        Case{"late write error", static_cast<std::size_t>(-1), true}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "f", std::string(10000, 'a'));
    testing::FaultySystemCalls sys;
    sys.writeBudget = c.writeBudget;
    if (c.lateWriteError) sys.FailTheLateWriteCheck();
    EXPECT_EQ(RunOver({dir / "f"}, kAToB, sys).failure,
              "Stream write error \"" + (dir / "f") + "\". " + ErrorReason(c.lateWriteError ? EIO : ENOSPC));
    EXPECT_EQ(*ReadFile(dir / "f"), std::string(10000, 'a'));
    EXPECT_EQ(Names(dir), std::set<std::string>{"f"});  // the partly written file is gone
    EXPECT_EQ(sys.opens, sys.closes);
  }
}

#ifndef _WIN32  // fork, rlimits and hard links
TEST(ConvertAll, RealFileSizeLimitLeavesTheOriginalAtItsPath) {
  // Both the written and the kernel-copied result hit the limit.
  for (const RunSettings& settings : {kAToB, RunSettings{"x", "y", ExportFormat::ExportKeep}}) {
    TempDir dir;
    WriteFile(dir / "f", std::string(5000, 'a') + "x");
    // In a child, so the lowered limit and the program's own set-up stay
    // there; without that set-up, the limit would kill the child instead.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SetUpProcess();
      rlimit limit{1000, 1000};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      const std::string expected = "Stream write error \"" + (dir / "f") + "\". " + ErrorReason(EFBIG);
      ::_exit(RunOver({dir / "f"}, settings).failure == expected ? 0 : 2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(*ReadFile(dir / "f"), std::string(5000, 'a') + "x");
    EXPECT_EQ(Names(dir), std::set<std::string>{"f"});
  }
}

TEST(ConvertAll, HardLinkedPathGetsANewFileAndOtherNamesKeepTheOldContent) {
  TempDir dir;
  WriteFile(dir / "f", "a");
  ASSERT_EQ(::link((dir / "f").c_str(), (dir / "other").c_str()), 0);
  struct stat before {};
  ASSERT_EQ(::stat((dir / "f").c_str(), &before), 0);
  EXPECT_EQ(RunOver({dir / "f"}, kAToB).failure, "");
  struct stat after {};
  ASSERT_EQ(::stat((dir / "f").c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(*ReadFile(dir / "f"), "b");
  EXPECT_EQ(*ReadFile(dir / "other"), "a");
  EXPECT_EQ(*ReadFile(dir / "f.bak"), "a");
}
#endif

TEST(ConvertAll, UnconvertibleUtf8FileIsRefusedBeforeTheRename) {
  TempDir dir;
  const std::string content = Hex("EF BB BF 61 F0 9F 98 80");  // a character beyond U+FFFF
  WriteFile(dir / "f", content);
  const RunOutcome outcome = RunOver({dir / "f"}, RunSettings{"", "", ExportFormat::ExportGbk});
  EXPECT_NE(outcome.failure.find("Cannot convert file \"" + (dir / "f") + "\""), std::string::npos);
  EXPECT_EQ(*ReadFile(dir / "f"), content);
  EXPECT_FALSE(Exists(dir / "f.bak"));
}

// What a run stores for files whose first bytes look like a mark, or whose
// marked UTF-8 is ill-formed: only EF BB BF is the mark, and marked UTF-8 is
// read as strictly as unmarked. Large files take the path that reads the
// mark on its own, small ones the one that holds them whole.
TEST(ConvertAll, MarksAndStrictUtf8) {
  struct Case {
    const char* name;
    std::string file;
    ExportFormat format;
    std::string stored;  // the new content, or the end of the refusal
  };
  const std::string big(2 << 20, 'a');
  constexpr auto kKeep = ExportFormat::ExportKeep;
  constexpr auto kToGbk = ExportFormat::ExportGbk;
  constexpr auto kToUtf8 = ExportFormat::ExportUtf8;
  const std::vector<Case> cases = {
      {"overlong slash", Hex("EF BB BF 61 C0 AF"), kToGbk, "bytes C0 AF at line 1, column 2 are no UTF-8 character"},
      {"overlong three-byte slash", Hex("EF BB BF E0 80 AF"), kToGbk,
       "bytes E0 80 AF at line 1, column 1 are no UTF-8 character"},
      {"overlong DEL", Hex("EF BB BF 0A C1 BF"), kToGbk, "bytes C1 BF at line 2, column 1 are no UTF-8 character"},
      {"lone continuation bytes", Hex("EF BB BF 80 80"), kToGbk, "byte 80 at line 1, column 1 is no UTF-8 character"},
      {"ill-formed kept as it is", Hex("EF BB BF 61 C0 AF"), kKeep, Hex("61 C0 AF")},
      {"the whole mark", Hex("EF BB BF E4 B8 AD"), kToGbk, Hex("D6 D0")},
      // EF BB is 锘 in GBK.
      {"EF BB then ASCII", Hex("EF BB 41"), kToUtf8, Hex("E9 94 98 41")},
      {"EF BB then a character", Hex("EF BB D6 D0"), kToUtf8, Hex("E9 94 98 E4 B8 AD")},
      {"EF BB then ASCII, kept", Hex("EF BB 41"), kKeep, Hex("EF BB 41")},
      {"EF BB alone", Hex("EF BB"), kToUtf8, Hex("E9 94 98")},
      {"EF BB then ASCII, large", Hex("EF BB") + big, kToUtf8, Hex("E9 94 98") + big},
      {"the whole mark, large", Hex("EF BB BF") + big, kToGbk, big},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "f", c.file);
    const RunOutcome outcome = RunOver({dir / "f"}, RunSettings{"", "", c.format});
    if (outcome.failure.empty()) {
      EXPECT_TRUE(*ReadFile(dir / "f") == c.stored) << testing::ToHex(ReadFile(dir / "f")->substr(0, 16));
    } else {
      EXPECT_EQ(outcome.failure, "Cannot convert file \"" + (dir / "f") + "\" to code page 936: " + c.stored);
      EXPECT_EQ(*ReadFile(dir / "f"), c.file);
      EXPECT_FALSE(Exists(dir / "f.bak"));
    }
  }
}

// A refusal names the place in the file as it was read, not in the text
// the replacement made of it (which here has more lines and columns).
TEST(ConvertAll, RefusalAfterReplacementCountsPlacesInTheFile) {
  TempDir dir;
  const std::string content = "aaa" + Hex("D6");  // a lone lead byte at the end of line 1
  WriteFile(dir / "f", content);
  const RunOutcome outcome = RunOver({dir / "f"}, RunSettings{"a", "b\nc", ExportFormat::ExportUtf8});
  EXPECT_EQ(outcome.failure, "Cannot convert file \"" + (dir / "f") +
                                 "\" to UTF-8: byte D6 at line 1, column 4 is no character of code page 936");
  EXPECT_EQ(*ReadFile(dir / "f"), content);
}

// Code-page text written as code-page text (全部导出GBK of a GBK file) is
// read as such: a byte that is no character of the page refuses it, as
// converting it does, where it was reported as written in GBK, unchanged.
// Kept as it is, with nothing to replace, it goes through.
TEST(ConvertAll, CodePageTextWrittenAsCodePageTextIsReadAsSuch) {
  const std::string content = Utf8TextToAnsi(Gbk(), "中文") + "aaa" + Hex("D6");  // a lone lead byte at the end
  for (const RunSettings& settings :
       {RunSettings{"", "", ExportFormat::ExportGbk}, RunSettings{"a", "b", ExportFormat::ExportGbk}}) {
    SCOPED_TRACE(settings.search);
    TempDir dir;
    WriteFile(dir / "f", content);
    EXPECT_EQ(RunOver({dir / "f"}, settings).failure,
              "Cannot convert file \"" + (dir / "f") +
                  "\" to code page 936: byte D6 at line 1, column 6 is no character of code page 936");
    EXPECT_EQ(*ReadFile(dir / "f"), content);
    EXPECT_FALSE(Exists(dir / "f.bak"));
  }
  TempDir dir;
  WriteFile(dir / "f", content);
  EXPECT_EQ(RunOver({dir / "f"}, RunSettings{}).failure, "");
  EXPECT_EQ(*ReadFile(dir / "f"), content);
}

// A UTF-8 file with a byte lost is refused, its damage named, whatever the
// run would do with it; read as code-page text on request, it goes through.
TEST(ConvertAll, DamagedUtf8IsRefused) {
  std::string text = "第一行\n";
  for (int i = 0; i < 40; ++i) text += "中文";
  const std::string damaged = text.substr(0, 20) + text.substr(21);  // 文 at line 2, column 4 loses a byte
  TempDir dir;
  WriteFile(dir / "f", damaged);
  for (const RunSettings& settings : {RunSettings{Hex("D6 D0"), "X", ExportFormat::ExportKeep}, RunSettings{},
                                      RunSettings{"", "", ExportFormat::ExportGbk}}) {
    EXPECT_EQ(RunOver({dir / "f"}, settings).failure,
              "Cannot read file \"" + (dir / "f") +
                  "\": it is UTF-8 damaged at 1 place: bytes E6 87 at line 2, column 4 are no UTF-8 character; "
                  "the rest of it reads as UTF-8");
    EXPECT_EQ(*ReadFile(dir / "f"), damaged);
    EXPECT_FALSE(Exists(dir / "f.bak"));
  }
  RunSettings asCodePage{"", "", ExportFormat::ExportKeep};
  asCodePage.unmarked = UnmarkedFiles::CodePage;
  EXPECT_EQ(RunOver({dir / "f"}, asCodePage).failure, "");
}

// A short UTF-8 file with a byte lost reads as damaged UTF-8 as well as it
// reads as GBK: a run that would change it names both readings; kept as it
// is, it goes through.
TEST(ConvertAll, ShortDamagedUtf8IsRefusedNamingBothReadings) {
  const std::string text = "第一行\n中文测试文件\n";
  const std::string damaged = text.substr(0, 14) + text.substr(15);  // 文 loses its second byte
  TempDir dir;
  WriteFile(dir / "f", damaged);
  for (const RunSettings& settings : {RunSettings{"", "", ExportFormat::ExportUtf8}, RunSettings{"", "", ExportFormat::ExportGbk},
                                      RunSettings{"中", "X", ExportFormat::ExportKeep}}) {
    EXPECT_EQ(RunOver({dir / "f"}, settings).failure,
              "Cannot read file \"" + (dir / "f") +
                  "\": it reads as UTF-8 damaged at 1 place: bytes E6 87 at line 2, column 2 are no UTF-8 character, "
                  "or as code-page text: mend it, or use --unmarked-codepage to take it as code-page text");
    EXPECT_EQ(*ReadFile(dir / "f"), damaged);
    EXPECT_FALSE(Exists(dir / "f.bak"));
  }
  EXPECT_EQ(RunOver({dir / "f"}, RunSettings{}).failure, "");
}

// UTF-16 without a mark is refused by a run that would change it, in either
// byte order; kept as it is, it goes through untouched.
TEST(ConvertAll, UnmarkedUtf16IsRefusedWhereItWouldChange) {
  // "Copyright 2024 中文\r\n" in UTF-16LE.
  std::string le;
  for (const char c : std::string("Copyright 2024 ")) le += std::string{c, '\0'};
  le += Hex("2D 4E 87 65 0D 00 0A 00");
  std::string be = le;
  for (std::size_t i = 0; i + 1 < be.size(); i += 2) std::swap(be[i], be[i + 1]);
  const std::string leSaid = "UTF-16 little-endian without a mark (its NUL bytes say so): saved with the mark FF FE in front, it is read as UTF-16";
  const std::string beSaid = "UTF-16 big-endian without a mark (its NUL bytes say so): UTF-16 big-endian is not supported";
  for (const auto& [text, said] : {std::pair{le, leSaid}, std::pair{be, beSaid}}) {
    TempDir dir;
    WriteFile(dir / "f", text);
    for (const RunSettings& settings : {RunSettings{"", "", ExportFormat::ExportUtf8}, RunSettings{"", "", ExportFormat::ExportGbk},
                                        RunSettings{"C", "X", ExportFormat::ExportKeep}}) {
      EXPECT_EQ(RunOver({dir / "f"}, settings).failure, "Cannot read file \"" + (dir / "f") + "\": it reads as " + said);
      EXPECT_EQ(*ReadFile(dir / "f"), text);
      EXPECT_FALSE(Exists(dir / "f.bak"));
    }
    EXPECT_EQ(RunOver({dir / "f"}, RunSettings{}).failure, "");
    RunSettings asCodePage{"", "", ExportFormat::ExportGbk};
    asCodePage.unmarked = UnmarkedFiles::CodePage;
    EXPECT_EQ(RunOver({dir / "f"}, asCodePage).failure, "");
  }
}

// Big5 is well-formed GBK as well, and was converted into wrong characters
// (在對話方塊 became 癸杠よ遏). A run that would change it refuses it and
// says which page reads it; under that page it converts.
TEST(ConvertAll, Big5IsRefusedUnderGbkWithTheCodePageThatReadsIt) {
  // 在對話方塊編輯器中變更控制項的屬性。\n檔案已儲存，是否要關閉視窗？\n
  const std::string big5 =
      Hex("a6 62 b9 ef b8 dc a4 e8 b6 f4 bd 73 bf e8 be b9 a4 a4 c5 dc a7 f3 b1 b1 a8 ee b6 b5 aa ba c4 dd a9 ca a1 43 0a"
          "c0 c9 ae d7 a4 77 c0 78 a6 73 a1 41 ac 4f a7 5f ad 6e c3 f6 b3 ac b5 f8 b5 a1 a1 48 0a");
  TempDir dir;
  WriteFile(dir / "f", big5);
  for (const RunSettings& settings : {RunSettings{"", "", ExportFormat::ExportUtf8},
                                      RunSettings{Hex("ca c7"), "X", ExportFormat::ExportKeep}}) {
    EXPECT_EQ(RunOver({dir / "f"}, settings).failure,
              "Cannot read file \"" + (dir / "f") +
                  "\": it reads as Big5 (code page 950), not as GBK: use --codepage 950 (QUENNOW_CODEPAGE=950 for the window)");
    EXPECT_EQ(*ReadFile(dir / "f"), big5);
    EXPECT_FALSE(Exists(dir / "f.bak"));
  }
  EXPECT_EQ(RunOver({dir / "f"}, RunSettings{}).failure, "");
  const std::vector<std::string> paths = {dir / "f"};
  ConvertAll(AnsiCodePage::Open(950), paths, RunSettings{"", "", ExportFormat::ExportUtf8}, [](std::size_t) {});
  EXPECT_EQ(*ReadFile(dir / "f"), "在對話方塊編輯器中變更控制項的屬性。\n檔案已儲存，是否要關閉視窗？\n");
}

// Chinese prose in UTF-8.
std::string ProseLines(std::size_t lines) {
  std::string text;
  for (std::size_t i = 0; i < lines; ++i) text += "第" + std::to_string(i) + "行：中文说明文字，用于测试编码判断。\n";
  return text;
}

// A file whose first bytes decide it is GBK but that holds UTF-8 as well
// (a GBK line on top of UTF-8, a UTF-8 comment in GBK) was converted as GBK
// all through, its UTF-8 turned into wrong characters (杩欐槸), and a
// replacement missed the occurrences in the UTF-8 part. A run that converts
// it or writes it as GBK refuses it, naming the first line of each encoding;
// kept as it is, or read as code-page text on request, it goes through.
TEST(ConvertAll, FileInTwoEncodingsIsRefusedNamingTheFirstLineOfEach) {
  const std::string gbkProse = Utf8TextToAnsi(Gbk(), ProseLines(6));
  const std::string utf8Comment = "# 这是UTF-8注释\n";
  struct Case {
    const char* name;
    std::string file;
    std::string said;
  };
  const Case cases[] = {
      {"a UTF-8 comment in GBK", gbkProse + utf8Comment + gbkProse,
       "line 1 reads as code-page text, line 7 reads as UTF-8"},
      // Lines too short for a run of UTF-8 characters, whose bytes are GBK
      // characters too (名称 reads as 鍚嶇О).
      {"a UTF-8 heading of two characters in GBK", gbkProse + "名称\n" + gbkProse,
       "line 1 reads as code-page text, line 7 reads as UTF-8"},
      {"a UTF-8 line indented with no-break spaces in GBK", gbkProse + "\xC2\xA0\xC2\xA0 $ man bash\n" + gbkProse,
       "line 1 reads as code-page text, line 7 reads as UTF-8"},
      {"a GBK line on top of UTF-8", Utf8TextToAnsi(Gbk(), "# 这一行是用GBK写的注释，编码和下面不同\n") + ProseLines(300),
       "line 1 reads as code-page text, line 2 reads as UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "f", c.file);
    for (const RunSettings& settings : {RunSettings{"", "", ExportFormat::ExportUtf8}, RunSettings{"", "", ExportFormat::ExportGbk},
                                        RunSettings{Hex("D6 D0"), "X", ExportFormat::ExportGbk}}) {
      EXPECT_EQ(RunOver({dir / "f"}, settings).failure,
                "Cannot read file \"" + (dir / "f") + "\": it holds text in two encodings: " + c.said +
                    "; converted or replaced as one, the other would come out wrong: split it, or use "
                    "--unmarked-codepage to take it all as code-page text");
      EXPECT_EQ(*ReadFile(dir / "f"), c.file);
      EXPECT_FALSE(Exists(dir / "f.bak"));
    }
    EXPECT_EQ(RunOver({dir / "f"}, RunSettings{}).failure, "");
    RunSettings asCodePage{"", "", ExportFormat::ExportGbk};
    asCodePage.unmarked = UnmarkedFiles::CodePage;
    EXPECT_EQ(RunOver({dir / "f"}, asCodePage).failure, "");
  }
}
// A big file is read in pieces, and converted on several threads: the UTF-8
// far behind its start is found all the same.
TEST(ConvertAll, BigFileInTwoEncodingsIsRefusedOnOneThreadAndOnSeveral) {
  const std::string gbkLines = Utf8TextToAnsi(Gbk(), ProseLines(20));
  std::string file;
  std::size_t lines = 0;
  while (file.size() < (std::size_t{6} << 20)) {
    file += gbkLines;
    lines += 20;
  }
  file += "# 这是UTF-8注释\n" + gbkLines;
  TempDir dir;
  WriteFile(dir / "f", file);
  const std::vector<std::string> paths = {dir / "f"};
  for (const unsigned jobs : {1u, 2u}) {
    SCOPED_TRACE(jobs);
    try {
      ConvertAll(Gbk(), paths, RunSettings{"", "", ExportFormat::ExportUtf8}, [](std::size_t) {}, SystemCalls::Real(),
                 jobs);
      ADD_FAILURE() << "converted";
    } catch (const Failure& e) {
      EXPECT_NE(std::string(e.what()).find("line 1 reads as code-page text, line " + std::to_string(lines + 1) +
                                           " reads as UTF-8"),
                std::string::npos)
          << e.what();
    }
    EXPECT_EQ(*ReadFile(dir / "f"), file);
    EXPECT_FALSE(Exists(dir / "f.bak"));
  }
}

// The same files replaced alone (原有格式): read as GBK all through, a
// replacement changed the GBK part only and missed every occurrence in the
// UTF-8 part, or matched across UTF-8 characters (说 and the first byte of
// the next read as 璇存) and wrote a GBK character into the UTF-8 text; and
// reported OK. A replacement that finds something refuses the file, as the
// preview does; one that finds nothing leaves it as it is.
TEST(ConvertAll, ReplacementAloneRefusesAFileInTwoEncodingsThatItWouldChange) {
  const std::string gbkProse = Utf8TextToAnsi(Gbk(), ProseLines(6));
  const std::string zhong = Utf8TextToAnsi(Gbk(), "中");
  struct Case {
    const char* name;
    std::string file;
    std::string astride;  // UTF-8 bytes that read as two GBK characters
    std::string said;
  };
  const Case cases[] = {
      {"a GBK line on top of UTF-8", Utf8TextToAnsi(Gbk(), "# 中文注释：这一行是用GBK写的\n") + ProseLines(300),
       std::string("说") + "\xE6", "line 1 reads as code-page text, line 2 reads as UTF-8"},
      {"a UTF-8 comment in GBK", gbkProse + "# 这是UTF-8注释\n" + gbkProse, std::string("这") + "\xE6",
       "line 1 reads as code-page text, line 7 reads as UTF-8"},
  };
  RunSettings pairs;
  pairs.table = std::make_shared<ReplacementTable>(Gbk(), std::vector<ReplacementPair>{{zhong, "X"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const RunSettings& settings : {RunSettings{zhong, "X", ExportFormat::ExportKeep},
                                        RunSettings{c.astride, Utf8TextToAnsi(Gbk(), "亍"), ExportFormat::ExportKeep},
                                        pairs}) {
      SCOPED_TRACE(settings.table ? "pairs" : settings.search);
      TempDir dir;
      WriteFile(dir / "f", c.file);
      const std::string refused = "Cannot read file \"" + (dir / "f") + "\": it holds text in two encodings: " +
                                  c.said +
                                  "; converted or replaced as one, the other would come out wrong: split it, or use "
                                  "--unmarked-codepage to take it all as code-page text";
      RunBuffers buffers;
      try {
        PreviewFile(Gbk(), dir / "f", settings, buffers, SystemCalls::Real());
        ADD_FAILURE() << "previewed";
      } catch (const Failure& e) {
        EXPECT_EQ(e.what(), refused);
      }
      EXPECT_EQ(RunOver({dir / "f"}, settings).failure, refused);
      EXPECT_TRUE(ReadFile(dir / "f") == c.file);  // not printed: a few hundred lines
      EXPECT_EQ(Names(dir), std::set<std::string>{"f"});
    }
    TempDir dir;
    WriteFile(dir / "f", c.file);
    EXPECT_EQ(RunOver({dir / "f"}, RunSettings{Utf8TextToAnsi(Gbk(), "无此词"), "X", ExportFormat::ExportKeep}).failure,
              "");
    EXPECT_TRUE(ReadFile(dir / "f") == c.file);  // not printed: a few hundred lines
    RunSettings asCodePage{zhong, "X", ExportFormat::ExportKeep};
    asCodePage.unmarked = UnmarkedFiles::CodePage;
    EXPECT_EQ(RunOver({dir / "f"}, asCodePage).failure, "");
    EXPECT_TRUE(ReadFile(dir / "f") != c.file);
  }
}

// A big file replaced alone: by one text, whose look runs on a second
// thread (BackgroundLook), and by a table, whose search and look go
// through its pieces on several (TableInPieces).
std::vector<RunSettings> OneTextAndTable(const ByteText& search, const ByteText& replacement) {
  RunSettings table;
  table.table = std::make_shared<ReplacementTable>(
      Gbk(), std::vector<ReplacementPair>{{search, replacement}, {Utf8TextToAnsi(Gbk(), "无此词"), "Y"}});
  return {RunSettings{search, replacement, ExportFormat::ExportKeep}, table};
}

// A big file is read in pieces, and only the first change starts the look:
// UTF-8 in front of it is read again, UTF-8 behind it is seen as it comes.
// Refused after the new file was made under a hidden name (a file system
// without nameless files), the run removes it and leaves the original.
TEST(ConvertAll, BigFileInTwoEncodingsIsRefusedByAReplacementWhereverItsFirstMatchIs) {
  const std::string gbkLines = Utf8TextToAnsi(Gbk(), ProseLines(20));
  std::string gbkBig, utf8Big;
  std::size_t gbkLineCount = 0;
  // Over 4 MiB: with a second thread the look runs on it (BackgroundLook).
  while (gbkBig.size() < (std::size_t{5} << 20)) {
    gbkBig += gbkLines;
    gbkLineCount += 20;
  }
  while (utf8Big.size() < (std::size_t{5} << 20)) utf8Big += ProseLines(20);
  struct Case {
    const char* name;
    std::string file;
    std::string said;
  };
  const Case cases[] = {
      {"UTF-8 in front of the first change",
       Utf8TextToAnsi(Gbk(), "# 这一行是用GBK写的注释，编码和下面不同\n") + utf8Big + Utf8TextToAnsi(Gbk(), "# 中文\n"),
       "line 1 reads as code-page text, line 2 reads as UTF-8"},
      {"UTF-8 far behind the first change", gbkBig + "# 这是UTF-8注释\n" + gbkLines,
       "line 1 reads as code-page text, line " + std::to_string(gbkLineCount + 1) + " reads as UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "f", c.file);
    for (const RunSettings& settings : OneTextAndTable(Utf8TextToAnsi(Gbk(), "中"), "X")) {
      for (const unsigned jobs : {1u, 2u}) {
        SCOPED_TRACE(std::string(settings.table ? "table" : "one text") + " jobs " + std::to_string(jobs));
        testing::FaultySystemCalls sys;
        sys.unnamedError = EOPNOTSUPP;
        std::string failure;
        try {
          ConvertAll(Gbk(), std::vector<std::string>{dir / "f"}, settings, [](std::size_t) {}, sys, jobs);
        } catch (const Failure& e) {
          failure = e.what();
        }
        EXPECT_NE(failure.find("it holds text in two encodings: " + c.said + ";"), std::string::npos) << failure;
        EXPECT_TRUE(ReadFile(dir / "f") == c.file);  // not printed: a few hundred lines
        EXPECT_EQ(Names(dir), std::set<std::string>{"f"});
      }
    }
  }
}

// With a second thread, a big file replaced alone is looked through on it,
// the file read again there. A read that fails on that thread fails the
// file as one on the run's own thread does, and leaves it as it was.
TEST(ConvertAll, BigFileWhoseSecondReadingFailsIsLeftAsItWas) {
  struct OtherThreadsFindTheEnd : SystemCalls {
    std::thread::id run = std::this_thread::get_id();
    ssize_t Pread(int fd, void* buffer, std::size_t count, off_t offset) override {
      return std::this_thread::get_id() == run ? SystemCalls::Pread(fd, buffer, count, offset) : 0;
    }
  };
  const std::string gbkLines = Utf8TextToAnsi(Gbk(), ProseLines(20));
  std::string file;
  while (file.size() < (std::size_t{5} << 20)) file += gbkLines;
  const ByteText last = Utf8TextToAnsi(Gbk(), "末尾词");
  file += last + "\n";
  // A table whose first change is in the last piece: the look reads the
  // text in front of it on another thread.
  RunSettings table;
  table.table = std::make_shared<ReplacementTable>(
      Gbk(), std::vector<ReplacementPair>{{last, "X"}, {Utf8TextToAnsi(Gbk(), "无此词"), "Y"}});
  const std::pair<RunSettings, ByteText> cases[] = {
      {RunSettings{Utf8TextToAnsi(Gbk(), "中"), "X", ExportFormat::ExportKeep}, Utf8TextToAnsi(Gbk(), "中")},
      {table, last}};
  for (const auto& [replace, search] : cases) {
    SCOPED_TRACE(replace.table ? "table" : "one text");
    TempDir dir;
    WriteFile(dir / "f", file);
    OtherThreadsFindTheEnd sys;
    const std::vector<std::string> paths = {dir / "f"};
    try {
      ConvertAll(Gbk(), paths, replace, [](std::size_t) {}, sys, 2);
      ADD_FAILURE() << "replaced";
    } catch (const Failure& e) {
      EXPECT_NE(std::string(e.what()).find("Stream read error"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(ReadFile(dir / "f") == file);
    EXPECT_EQ(Names(dir), std::set<std::string>{"f"});
    // On one thread the file is read there alone, and replaced.
    ConvertAll(Gbk(), paths, replace, [](std::size_t) {}, sys, 1);
    EXPECT_EQ(ReadFile(dir / "f")->find(search), std::string::npos);
  }
}

// A run that fails while the look goes on beside it stops the look and
// leaves the file as it was.
TEST(ConvertAll, BigFileThatCannotBeWrittenStopsItsLook) {
  std::string file;
  while (file.size() < (std::size_t{5} << 20)) file += Utf8TextToAnsi(Gbk(), ProseLines(20));
  for (const RunSettings& settings : OneTextAndTable(Utf8TextToAnsi(Gbk(), "中"), "X")) {
    SCOPED_TRACE(settings.table ? "table" : "one text");
    TempDir dir;
    WriteFile(dir / "f", file);
    testing::FaultySystemCalls sys;
    sys.unnamedError = EOPNOTSUPP;
    sys.writeBudget = std::size_t{1} << 20;
    try {
      ConvertAll(Gbk(), std::vector<std::string>{dir / "f"}, settings, [](std::size_t) {}, sys, 2);
      ADD_FAILURE() << "replaced";
    } catch (const Failure& e) {
      EXPECT_NE(std::string(e.what()).find("Stream write error"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(ReadFile(dir / "f") == file);
    EXPECT_EQ(Names(dir), std::set<std::string>{"f"});
  }
}

// Bytes lost at the top of a long UTF-8 file made it GBK, read on its first
// bad bytes alone. Weighed on the whole file it is damaged UTF-8 as much as
// it is code-page text: a run that converts it names both readings.
TEST(ConvertAll, Utf8DamagedAtItsTopIsRefusedNamingBothReadings) {
  const std::string text = ProseLines(300);
  std::string damaged;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = static_cast<unsigned char>(text[i]) >= 0xE0 ? 3 : 1;
    // Every third character of the first two lines loses its last byte.
    const bool lose = length == 3 && i < 120 && characters++ % 3 == 0;
    damaged += text.substr(i, lose ? length - 1 : length);
    i += length;
  }
  TempDir dir;
  WriteFile(dir / "f", damaged);
  for (const RunSettings& settings : {RunSettings{"", "", ExportFormat::ExportUtf8}, RunSettings{"", "", ExportFormat::ExportGbk},
                                      RunSettings{Hex("D6 D0"), "X", ExportFormat::ExportUtf8}}) {
    EXPECT_EQ(RunOver({dir / "f"}, settings).failure,
              "Cannot read file \"" + (dir / "f") +
                  "\": it reads as UTF-8 damaged at 13 places, the first: bytes E7 AC at line 1, column 1 are no UTF-8 "
                  "character, or as code-page text: mend it, or use --unmarked-codepage to take it as code-page text");
    EXPECT_EQ(*ReadFile(dir / "f"), damaged);
    EXPECT_FALSE(Exists(dir / "f.bak"));
  }
  EXPECT_EQ(RunOver({dir / "f"}, RunSettings{}).failure, "");
}

TEST(ConvertAll, EmptySearchStillBacksUpAndRewrites) {
  TempDir dir;
  WriteFile(dir / "f", Hex("EF BB BF 41"));
  EXPECT_EQ(RunOver({dir / "f"}, RunSettings{}).failure, "");
  EXPECT_EQ(*ReadFile(dir / "f"), "A");
  EXPECT_EQ(*ReadFile(dir / "f.bak"), Hex("EF BB BF 41"));
}

#ifndef _WIN32
// Names are bytes here; Windows names are UTF-16 (see the wide-name test).
TEST(ConvertAll, NameThatIsNotUtf8IsProcessed) {
  TempDir dir;
  const std::string path = dir / "\xB2\xE2\xCA\xD4.txt";  // 测试.txt in GBK bytes
  WriteFile(path, "a");
  EXPECT_EQ(RunOver({path}, kAToB).failure, "");
  EXPECT_EQ(*ReadFile(path), "b");
  EXPECT_EQ(*ReadFile(path + ".bak"), "a");
}

// Permission bits, symbolic links: POSIX file systems only.
TEST(ConvertAll, KeepsPermissionBits) {
  TempDir dir;
  WriteFile(dir / "f", "a");
  ASSERT_EQ(::chmod((dir / "f").c_str(), 0751), 0);
  RunOver({dir / "f"}, kAToB);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "f").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
}

TEST(ConvertAll, SymlinkIsMovedAndItsTargetNeverChanged) {
  TempDir dir;
  WriteFile(dir / "target", "a");
  ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
  EXPECT_EQ(RunOver({dir / "link"}, kAToB).failure, "");
  EXPECT_EQ(*ReadFile(dir / "target"), "a");
  EXPECT_EQ(*ReadFile(dir / "link"), "b");
  char buffer[4096];
  const ssize_t n = ::readlink((dir / "link.bak").c_str(), buffer, sizeof buffer);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), dir / "target");
}

TEST(ConvertAll, PathsThatCannotBeOpenedAreLeftAlone) {
  TempDir dir;
  ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str()), 0);
  const std::string tooLong = dir / std::string(300, 'x');  // a name over NAME_MAX
  struct Case {
    std::string path;
    int error;
  };
  for (const Case& c : {Case{dir / "dangling", ENOENT}, Case{tooLong, ENAMETOOLONG}}) {
    EXPECT_EQ(RunOver({c.path}, kAToB).failure,
              "Cannot open file \"" + c.path + "\". " + ErrorReason(c.error));
    EXPECT_FALSE(Exists(c.path + ".bak"));
  }
  EXPECT_TRUE(Exists(dir / "dangling"));
}

#endif

TEST(ConvertAll, BinaryFileFullOfNulBytesSurvivesByteForByte) {
  TempDir dir;
  std::string binary(8192, '\0');
  for (std::size_t i = 0; i < binary.size(); i += 7) binary[i] = static_cast<char>(i * 31);
  binary[0] = '\0';  // nothing in front of the first NUL: nothing is searched
  WriteFile(dir / "f.bin", binary);
  EXPECT_EQ(RunOver({dir / "f.bin"}, RunSettings{std::string(1, static_cast<char>(7 * 31)), "X", ExportFormat::ExportKeep})
                .failure,
            "");
  EXPECT_TRUE(*ReadFile(dir / "f.bin") == binary);
  EXPECT_FALSE(Exists(dir / "f.bin.bak"));  // nothing was searched, so nothing changed
}

TEST(ConvertAll, ExportsWholeFilesBetweenGbkAndUtf8) {
  TempDir dir;
  const std::string gbk = Hex("CE D2 C3 C7 D6 D0 CE C4 0D 0A");
  const std::string utf8 = Hex("E6 88 91 E4 BB AC E4 B8 AD E6 96 87 0D 0A");
  WriteFile(dir / "g", gbk);
  WriteFile(dir / "u", Hex("EF BB BF") + utf8);
  RunOver({dir / "g"}, RunSettings{"", "", ExportFormat::ExportUtf8});
  RunOver({dir / "u"}, RunSettings{"", "", ExportFormat::ExportGbk});
  EXPECT_EQ(*ReadFile(dir / "g"), utf8);
  EXPECT_EQ(*ReadFile(dir / "u"), gbk);
}

#ifdef _WIN32
// The whole content of the file with this wide name, or "missing".
std::string ReadWide(const std::string& wtf8) {
  const auto units = Utf16FromUtf8(wtf8, LoneSurrogates::Allowed);
  const std::wstring wide(units->begin(), units->end());
  const HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "missing";
  char buffer[256];
  DWORD got = 0;
  const BOOL read = ::ReadFile(h, buffer, sizeof buffer, &got, nullptr);
  ::CloseHandle(h);
  return read ? std::string(buffer, got) : "unreadable";
}

// Whether the file system took the name.
bool WriteWide(const std::string& wtf8, const std::string& bytes) {
  const auto units = Utf16FromUtf8(wtf8, LoneSurrogates::Allowed);
  const std::wstring wide(units->begin(), units->end());
  const HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD done = 0;
  const BOOL written = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
  ::CloseHandle(h);
  return written && done == bytes.size();
}

// Names with characters the ANSI code page lacks, and even a lone surrogate
// half, are opened through the wide calls and keep their exact name.
TEST(ConvertAll, WideNamesOutsideTheCodePageAreProcessed) {
  TempDir dir;
  const std::string folder = testing::Utf8Of(dir.Path()) + "\\";
  ASSERT_TRUE(WriteWide(folder + Wtf8FromUtf16(u"ก한😀.txt"), "a"));
  std::vector<std::string> paths = {folder + Wtf8FromUtf16(u"ก한😀.txt")};
  // NTFS holds any units; Wine on a Linux file system cannot store a lone
  // surrogate half, and there the case is left out.
  const std::string lone = folder + Wtf8FromUtf16(u"x\xD800.txt");
  if (WriteWide(lone, "a")) paths.push_back(lone);
  for (const std::string& path : paths) {
    EXPECT_EQ(RunOver({path}, kAToB).failure, "") << path;
    EXPECT_EQ(ReadWide(path), "b");
    EXPECT_EQ(ReadWide(path + ".bak"), "a");
  }
}
#endif

// Files larger than the pieces they are read in, with occurrences on and
// around the pieces' edges, come out as the whole-text replacement gives
// them; bytes that stay as they are go through the kernel's copy or, where
// it is missing, through a buffer.
TEST(ConvertAll, LargeFilesComeOutAsTheWholeTextReplacement) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  std::mt19937 random(7);
  std::string gbk;
  while (gbk.size() < 3 * kMiB + 100) gbk += (random() % 3 == 0) ? std::string("\n") : Hex("D6 D0 B0");
  const std::string search = Hex("D6 D0");
  struct Case {
    const char* name;
    std::string mark;
    TextEncoding encoding;
    std::string text;
    std::string search;
  };
  std::string utf16;
  for (std::size_t i = 0; i < 2 * kMiB; ++i) utf16 += i % 7 == 0 ? Hex("2D 4E") : Hex("41 00");
  const std::vector<Case> cases = {
      {"code page, occurrences everywhere", "", TextEncoding::CodePage, gbk, search},
      {"code page, no occurrence", "", TextEncoding::CodePage, gbk, "zz"},
      {"code page, one occurrence at the end", "", TextEncoding::CodePage, gbk + "zz", "zz"},
      {"UTF-8 with its mark dropped", Hex("EF BB BF"), TextEncoding::Utf8, std::string(3 * kMiB, 'a') + "b", "b"},
      {"UTF-8, no occurrence", Hex("EF BB BF"), TextEncoding::Utf8, std::string(3 * kMiB, 'a'), "b"},
      {"UTF-16 with its mark kept", Hex("FF FE"), TextEncoding::Utf16Le, utf16, Hex("D6 D0")},
      {"UTF-16, no occurrence", Hex("FF FE"), TextEncoding::Utf16Le, utf16, "zz"},
  };
  for (const Case& c : cases) {
    for (const int copyError : {0, ENOSYS}) {
      SCOPED_TRACE(std::string(c.name) + (copyError ? ", copied through a buffer" : ""));
      TempDir dir;
      WriteFile(dir / "f", c.mark + c.text);
      testing::FaultySystemCalls sys;
      sys.copyError = copyError;
      ASSERT_EQ(RunOver({dir / "f"}, RunSettings{c.search, "<>", ExportFormat::ExportKeep}, sys).failure, "");
      ByteText expected = c.text;
      ReplaceText(Gbk(), expected, c.encoding, c.search, "<>");
      if (c.encoding == TextEncoding::Utf16Le) expected = c.mark + expected;
      const std::string written = *ReadFile(dir / "f");
      EXPECT_EQ(written.size(), expected.size());
      EXPECT_TRUE(written == expected);
      if (written == c.mark + c.text) {
        // Nothing to change: only read, nothing copied, no backup.
        EXPECT_FALSE(Exists(dir / "f.bak"));
        EXPECT_EQ(sys.copies, 0);
      } else {
        EXPECT_EQ(*ReadFile(dir / "f.bak"), c.mark + c.text);
        EXPECT_GT(sys.copies, 0);  // the part in front of the first occurrence at least
      }
    }
  }
}

#ifndef _WIN32  // sparse files and statvfs
// Nothing holds a whole file, so its size has no limit: a sparse file of
// 5 GiB (which the new file then really takes on disk) is replaced, its
// offsets beyond 4 GiB intact.
TEST(ConvertAll, FileOfFiveGibibytesIsHandled) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "5 GiB through the sanitizers takes minutes; the release build runs it";
#endif
  constexpr off_t kSize = off_t{5} << 30;
  TempDir dir;
  struct statvfs fs {};
  if (::statvfs(dir.Path().c_str(), &fs) != 0 || static_cast<off_t>(fs.f_bavail * fs.f_frsize) < 2 * kSize) {
    GTEST_SKIP() << "not enough room for a 5 GiB file here";
  }
  const std::string path = dir / "big";
  WriteFile(path, "a");
  if (::truncate(path.c_str(), kSize) != 0) GTEST_SKIP() << "the file system cannot hold a 5 GiB file";
  {
    // A mark of its own near the end, behind the 4 GiB line.
    FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(::fseeko(f, kSize - 2, SEEK_SET), 0);
    std::fputs("zz", f);
    std::fclose(f);
  }
  ASSERT_EQ(RunOver({path}, kAToB).failure, "");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, kSize);
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fgetc(f), 'b');
  ASSERT_EQ(::fseeko(f, kSize - 3, SEEK_SET), 0);
  char tail[4] = {};
  EXPECT_EQ(std::fread(tail, 1, 3, f), 3u);
  std::fclose(f);
  EXPECT_EQ(std::string(tail, 3), std::string("\0zz", 3));
  ASSERT_EQ(::stat((path + ".bak").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, kSize);
}
#endif

}  // namespace
}  // namespace quennow
