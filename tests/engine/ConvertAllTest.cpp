/*
 * Runs ConvertAll on real files in a temporary folder and checks the file, its ".bak" and the
 * names left behind. RunOver is the way in: it collects the rows reported done and turns a Failure
 * into text, which the tests compare. Faults are injected by passing a FaultySystemCalls in place
 * of the real calls, or provoked with real limits, links and names. The outcomes pinned are that
 * the first backup is kept, that a failed run leaves the old content at its path or in the backup,
 * and that no other file remains.
 */
#include "ConvertAll.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <vector>

#include "FailureText.h"
#include "Replacement.h"
#include "Failure.h"
#include "FaultySystemCalls.h"
#include "CodePages.h"
#include "TempDir.h"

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
  // Indices into the paths given, in the order reported.
  std::vector<std::size_t> done;
  // Empty when the run ended without a Failure.
  std::string failure;
};

// Rows reported before a Failure stay in the outcome, so a test can see how far the run came.
// Exceptions of other types are not caught here and fail the test.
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

// Search and replacement have the same length, so a file without a mark keeps its size; the 5 GiB
// test relies on that.
const RunSettings kAToB{"a", "b", ExportFormat::ExportKeep};

// The names in a folder: a run leaves no file of its own behind.
std::set<std::string> Names(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) names.insert(entry.path().filename());
  return names;
}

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

// The file goes from "a" to "aa" to "aaaa". The backup must still hold "a": a second run that
// replaced it would leave "aa" there and lose the original.
TEST(ConvertAll, SecondRunKeepsTheFirstBackupAndAppliesAgain) {
  TempDir dir;
  WriteFile(dir / "f", "a");
  RunOver({dir / "f"}, RunSettings{"a", "aa", ExportFormat::ExportKeep});
  const RunOutcome second = RunOver({dir / "f"}, RunSettings{"a", "aa", ExportFormat::ExportKeep});
  EXPECT_EQ(second.failure, "");
  EXPECT_EQ(*ReadFile(dir / "f"), "aaaa");
  EXPECT_EQ(*ReadFile(dir / "f.bak"), "a");
}

// The second row reads what the first one wrote: "a" becomes "ab", then "abb". The backup made for
// the first row is kept for both.
TEST(ConvertAll, SamePathTwiceInOneRun) {
  TempDir dir;
  WriteFile(dir / "f", "a");
  const RunOutcome outcome = RunOver({dir / "f", dir / "f"}, RunSettings{"a", "ab", ExportFormat::ExportKeep});
  EXPECT_EQ(outcome.done.size(), 2u);
  EXPECT_EQ(*ReadFile(dir / "f"), "abb");
  EXPECT_EQ(*ReadFile(dir / "f.bak"), "a");
}

// Whatever already has the backup's name stays, be it a file or a folder with content, and the run
// still succeeds.
TEST(ConvertAll, ExistingBackupIsNeverReplaced) {
  for (const bool backupIsFolder : {false, true}) {
    TempDir dir;
    WriteFile(dir / "f", "a");
    if (backupIsFolder) {
      ASSERT_EQ(::mkdir((dir / "f.bak").c_str(), 0700), 0);
      WriteFile(dir / "f.bak/inside", "kept");
    } else {
      WriteFile(dir / "f.bak", "old backup");
    }
    EXPECT_EQ(RunOver({dir / "f"}, kAToB).failure, "");
    EXPECT_EQ(*ReadFile(dir / "f"), "b");  // replaced directly
    if (backupIsFolder) {
      EXPECT_EQ(*ReadFile(dir / "f.bak/inside"), "kept");
    } else {
      EXPECT_EQ(*ReadFile(dir / "f.bak"), "old backup");
    }
  }
}

// "2" does not exist, so the run stops at it: "1" stays converted, and "3" is neither changed nor
// backed up.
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
  ::mkdir("sub", 0700);
  WriteFile("sub/r.txt", "a");
  EXPECT_EQ(RunOver({"sub/r.txt"}, kAToB).failure, "");
  EXPECT_EQ(*ReadFile(dir / "sub/r.txt.bak"), "a");
  // The message holds the resolved path: "sub/../gone.txt" is reported as gone.txt in the current
  // directory, with the ".." worked out.
  EXPECT_EQ(RunOver({"sub/../gone.txt"}, kAToB).failure,
            "Cannot open file \"" + (dir / "gone.txt") + "\". " + ErrorReason(ENOENT));
}

TEST(ConvertAll, CreateFailingLeavesTheFileUntouched) {
  TempDir dir;
  WriteFile(dir / "f", "original");
  testing::FaultySystemCalls sys;
  sys.createError = EACCES;
  const RunOutcome outcome = RunOver({dir / "f"}, kAToB, sys);
  EXPECT_EQ(outcome.failure, "Cannot create file \"" + (dir / "f") + "\". " + ErrorReason(EACCES));
  EXPECT_EQ(*ReadFile(dir / "f"), "original");
  // Neither a backup nor a new file may remain when creating fails.
  EXPECT_EQ(Names(dir), std::set<std::string>{"f"});
}

TEST(ConvertAll, NewFileThatCannotBeMovedOntoThePathLeavesTheOriginalInTheBackup) {
  TempDir dir;
  WriteFile(dir / "f", "original");
  testing::FaultySystemCalls sys;
  // This failure comes late: the original already has its backup name, so nothing is left at "f"
  // and its content is found in "f.bak" alone. The new file must still be removed.
  sys.failReplacingRename = true;
  const RunOutcome outcome = RunOver({dir / "f"}, kAToB, sys);
  EXPECT_EQ(outcome.failure, "Cannot create file \"" + (dir / "f") + "\". " + ErrorReason(EACCES));
  EXPECT_EQ(*ReadFile(dir / "f.bak"), "original");
  EXPECT_EQ(Names(dir), std::set<std::string>{"f.bak"});
}

// Two faults are set at once, so the test asks for some failure text without saying which, then
// for the untouched file.
TEST(ConvertAll, CreateFailingAfterFailedRenameLeavesFileUntouched) {
  TempDir dir;
  WriteFile(dir / "f", "original");
  testing::FaultySystemCalls sys;
  sys.createError = EROFS;
  sys.failRename = true;
  EXPECT_NE(RunOver({dir / "f"}, kAToB, sys).failure, "");
  EXPECT_EQ(*ReadFile(dir / "f"), "original");
  EXPECT_FALSE(Exists(dir / "f.bak"));
}

TEST(ConvertAll, FailedWriteLeavesTheOriginalAtItsPath) {
  struct Case {
    const char* name;
    std::size_t writeBudget;
    bool failClose;
  };
  // The last case sets the largest possible budget, so that writing succeeds and the error first
  // shows up at close. It must count as a write error too, since a system may report lost data
  // only then.
  for (const Case& c : {Case{"nothing written", 0, false}, Case{"partly written", 100, false},
                        Case{"close fails", static_cast<std::size_t>(-1), true}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "f", std::string(10000, 'a'));
    testing::FaultySystemCalls sys;
    sys.writeBudget = c.writeBudget;
    sys.failClose = c.failClose;
    EXPECT_EQ(RunOver({dir / "f"}, kAToB, sys).failure, "Stream write error");
    EXPECT_EQ(*ReadFile(dir / "f"), std::string(10000, 'a'));
    EXPECT_EQ(Names(dir), std::set<std::string>{"f"});  // the partly written file is gone
    // Failing must not leak descriptors: as many are closed as were opened, also when close itself
    // reports the error.
    EXPECT_EQ(sys.opens, sys.closes);
  }
}

TEST(ConvertAll, RealFileSizeLimitLeavesTheOriginalAtItsPath) {
  // Both the written and the kernel-copied result hit the limit.
  for (const RunSettings& settings : {kAToB, RunSettings{"x", "y", ExportFormat::ExportKeep}}) {
    TempDir dir;
    WriteFile(dir / "f", std::string(5000, 'a'));
    // In a child, so the lowered limit and ignored signal stay there.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must leave by _exit: returning would run the remaining tests a second time and the
    // destructors of its copied objects, dir among them, while the parent still needs the folder.
    if (child == 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      // The limit lies below the file's 5000 bytes. With SIGXFSZ ignored, a write beyond it fails
      // with an error that the run can handle; by default the signal would end the child.
      rlimit limit{1000, 1000};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::_exit(RunOver({dir / "f"}, settings).failure == "Stream write error" ? 0 : 2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal fails WIFEXITED, and status 2 means that the failure text was a
    // different one.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(*ReadFile(dir / "f"), std::string(5000, 'a'));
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
  // A new inode shows that the result was not written into the old file; otherwise "other", a
  // second name of that file, would change as well.
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(*ReadFile(dir / "f"), "b");
  EXPECT_EQ(*ReadFile(dir / "other"), "a");
  EXPECT_EQ(*ReadFile(dir / "f.bak"), "a");
}

TEST(ConvertAll, UnconvertibleUtf8FileIsRefusedBeforeTheRename) {
  TempDir dir;
  const std::string content = Hex("EF BB BF 61 F0 9F 98 80");  // a character beyond U+FFFF
  WriteFile(dir / "f", content);
  const RunOutcome outcome = RunOver({dir / "f"}, RunSettings{"", "", ExportFormat::ExportGbk});
  // Only the start of the message is looked for, so the reason that follows the path may change
  // freely.
  EXPECT_NE(outcome.failure.find("Cannot convert file \"" + (dir / "f") + "\""), std::string::npos);
  EXPECT_EQ(*ReadFile(dir / "f"), content);
  EXPECT_FALSE(Exists(dir / "f.bak"));
}

// Nothing is searched or replaced here, yet the file is written anew: the dropped mark and the
// backup show it.
TEST(ConvertAll, EmptySearchStillBacksUpAndRewrites) {
  TempDir dir;
  WriteFile(dir / "f", Hex("EF BB BF 41"));
  EXPECT_EQ(RunOver({dir / "f"}, RunSettings{}).failure, "");
  EXPECT_EQ(*ReadFile(dir / "f"), "A");
  EXPECT_EQ(*ReadFile(dir / "f.bak"), Hex("EF BB BF 41"));
}

// B2 E2 is not valid UTF-8, so the path has to travel through the run as plain bytes; converting
// or checking it on the way would miss the file.
TEST(ConvertAll, NameThatIsNotUtf8IsProcessed) {
  TempDir dir;
  const std::string path = dir / "\xB2\xE2\xCA\xD4.txt";  // 测试.txt in GBK bytes
  WriteFile(path, "a");
  EXPECT_EQ(RunOver({path}, kAToB).failure, "");
  EXPECT_EQ(*ReadFile(path), "b");
  EXPECT_EQ(*ReadFile(path + ".bak"), "a");
}

TEST(ConvertAll, KeepsPermissionBits) {
  TempDir dir;
  WriteFile(dir / "f", "a");
  // A newly created file takes its mode from the creating call and the umask, so an unusual mode
  // such as 0751 shows that the bits were carried over.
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
  // The backup is the link itself, still pointing at the target. readlink adds no closing NUL, so
  // the string below is built with the length n.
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
  // The target does not exist, so this looks at the link's own name, which must still be there.
  EXPECT_TRUE(Exists(dir / "dangling"));
}

TEST(ConvertAll, BinaryFileFullOfNulBytesSurvivesByteForByte) {
  TempDir dir;
  std::string binary(8192, '\0');
  // Every seventh byte is set to i * 31 modulo 256. At index 7 that is 217, the byte searched for
  // below, so a search that went on past the NUL at index 0 would put an "X" there.
  for (std::size_t i = 0; i < binary.size(); i += 7) binary[i] = static_cast<char>(i * 31);
  binary[0] = '\0';  // nothing in front of the first NUL: nothing is searched
  WriteFile(dir / "f.bin", binary);
  EXPECT_EQ(RunOver({dir / "f.bin"}, RunSettings{std::string(1, static_cast<char>(7 * 31)), "X", ExportFormat::ExportKeep})
                .failure,
            "");
  EXPECT_EQ(*ReadFile(dir / "f.bin"), binary);
  EXPECT_EQ(*ReadFile(dir / "f.bin.bak"), binary);
}

// Both files hold the same text, so each export must give the other's bytes. The UTF-8 mark
// belongs to neither result.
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

// Files larger than the pieces they are read in, with occurrences on and
// around the pieces' edges, come out as the whole-text replacement gives
// them; bytes that stay as they are go through the kernel's copy or, where
// it is missing, through a buffer.
TEST(ConvertAll, LargeFilesComeOutAsTheWholeTextReplacement) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  std::mt19937 random(7);
  std::string gbk;
  while (gbk.size() < 3 * kMiB + 100) gbk += (random() % 3 == 0) ? std::string("\n") : Hex("D6 D0 B0");
  // B0 is a lead byte as well: D6 D0 B0 D6 D0 B0 reads as the pairs D6 D0, B0 D6 and D0 B0, so the
  // second D6 D0 lies across two characters. Line breaks shift the pairing again, at random
  // places.
  const std::string search = Hex("D6 D0");
  struct Case {
    const char* name;
    std::string mark;
    TextEncoding encoding;
    std::string text;
    std::string search;
  };
  std::string utf16;
  // The units are U+4E2D (2D 4E) at every seventh place and "A" elsewhere, 4 MiB in all. The
  // search text for this case is D6 D0, the same character in GBK bytes.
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
      // ENOSYS stands for a system without the copying call and leads to the buffered way; 0
      // leaves the call working. Both must give the same file.
      sys.copyError = copyError;
      ASSERT_EQ(RunOver({dir / "f"}, RunSettings{c.search, "<>", ExportFormat::ExportKeep}, sys).failure, "");
      ByteText expected = c.text;
      ReplaceText(Gbk(), expected, c.encoding, c.search, "<>");
      // ReplaceText is given the text without its mark. ExportKeep keeps the UTF-16 mark, so it is
      // put back in front, while the UTF-8 mark stays dropped.
      if (c.encoding == TextEncoding::Utf16Le) expected = c.mark + expected;
      const std::string written = *ReadFile(dir / "f");
      EXPECT_EQ(written.size(), expected.size());
      // Compared as a truth value, since EXPECT_EQ would print megabytes of text on a mismatch;
      // the sizes above give a first hint.
      EXPECT_TRUE(written == expected);
      EXPECT_EQ(*ReadFile(dir / "f.bak"), c.mark + c.text);
      EXPECT_GT(sys.copies, 0);  // the part in front of the first occurrence at least
    }
  }
}

// Nothing holds a whole file, so its size has no limit: a sparse file of
// 5 GiB (which the new file then really takes on disk) is replaced, its
// offsets beyond 4 GiB intact.
TEST(ConvertAll, FileOfFiveGibibytesIsHandled) {
  constexpr off_t kSize = off_t{5} << 30;
  TempDir dir;
  struct statvfs fs {};
  // The room asked for is twice the size, 10 GiB, because the backup and the new file exist side
  // by side. Too little of it skips the test instead of failing it.
  if (::statvfs(dir.Path().c_str(), &fs) != 0 || static_cast<off_t>(fs.f_bavail * fs.f_frsize) < 2 * kSize) {
    GTEST_SKIP() << "not enough room for a 5 GiB file here";
  }
  const std::string path = dir / "big";
  WriteFile(path, "a");
  // Growing the one-byte file leaves a hole that reads as NUL bytes, so "a" is the only text in
  // front of the first NUL.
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
  // The size would differ if an offset had been cut to 32 bits, or if the replacement had changed
  // the length.
  EXPECT_EQ(st.st_size, kSize);
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fgetc(f), 'b');
  ASSERT_EQ(::fseeko(f, kSize - 3, SEEK_SET), 0);
  char tail[4] = {};
  EXPECT_EQ(std::fread(tail, 1, 3, f), 3u);
  std::fclose(f);
  // The length is given because the text starts with a NUL, at which a string built from the
  // literal alone would end. That byte is the last of the hole, just before "zz".
  EXPECT_EQ(std::string(tail, 3), std::string("\0zz", 3));
  ASSERT_EQ(::stat((path + ".bak").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, kSize);
}

}  // namespace
}  // namespace quennow
