#include "ConvertAll.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <vector>

#include "FailureText.h"
#include "Failure.h"
#include "FaultySystemCalls.h"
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

const RunSettings kAToB{"a", "b", ExportFormat::ExportKeep};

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

TEST(ConvertAll, ExistingBackupIsNeverReplaced) {
  for (const bool backupIsFolder : {false, true}) {
    TempDir dir;
    WriteFile(dir / "f", "a");
    if (backupIsFolder) {
      ASSERT_TRUE(std::filesystem::create_directory(testing::PathOf(dir / "f.bak")));
      WriteFile(dir / "f.bak/inside", "kept");
    } else {
      WriteFile(dir / "f.bak", "old backup");
    }
    EXPECT_EQ(RunOver({dir / "f"}, kAToB).failure, "");
    EXPECT_EQ(*ReadFile(dir / "f"), "b");  // rewritten in place
    if (backupIsFolder) {
      EXPECT_EQ(*ReadFile(dir / "f.bak/inside"), "kept");
    } else {
      EXPECT_EQ(*ReadFile(dir / "f.bak"), "old backup");
    }
  }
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

TEST(ConvertAll, CreateFailingAfterRenameLeavesContentOnlyInBackup) {
  TempDir dir;
  WriteFile(dir / "f", "original");
  testing::FaultySystemCalls sys;
  sys.createError = EACCES;
  const RunOutcome outcome = RunOver({dir / "f"}, kAToB, sys);
  EXPECT_EQ(outcome.failure, "Cannot create file \"" + (dir / "f") + "\". " + ErrorReason(EACCES));
  EXPECT_FALSE(Exists(dir / "f"));
  EXPECT_EQ(*ReadFile(dir / "f.bak"), "original");
}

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
// Without its backup a file is never rewritten: any failed rename but a
// taken backup name refuses the file, and nothing on disk changes.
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
  }
}

TEST(ConvertAll, ShortWriteKeepsOriginalUnderBackup) {
  TempDir dir;
  WriteFile(dir / "f", std::string(10000, 'a'));
  testing::FaultySystemCalls sys;
  sys.writeBudget = 100;
  EXPECT_EQ(RunOver({dir / "f"}, kAToB, sys).failure, "Stream write error");
  EXPECT_EQ(*ReadFile(dir / "f.bak"), std::string(10000, 'a'));
}

TEST(ConvertAll, UnconvertibleUtf8FileIsRefusedBeforeTheRename) {
  TempDir dir;
  const std::string content = Hex("EF BB BF 61 F0 9F 98 80");  // a character beyond U+FFFF
  WriteFile(dir / "f", content);
  const RunOutcome outcome = RunOver({dir / "f"}, RunSettings{"", "", ExportFormat::ExportGbk});
  EXPECT_NE(outcome.failure.find("Cannot convert file \"" + (dir / "f") + "\""), std::string::npos);
  EXPECT_EQ(*ReadFile(dir / "f"), content);
  EXPECT_FALSE(Exists(dir / "f.bak"));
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
  EXPECT_EQ(*ReadFile(dir / "f.bin"), binary);
  EXPECT_EQ(*ReadFile(dir / "f.bin.bak"), binary);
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

}  // namespace
}  // namespace quennow
