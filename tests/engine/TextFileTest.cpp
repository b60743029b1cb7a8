/*
 * Checks reading a text file with its byte order mark, and writing it back in the chosen export
 * format, against real files. ReadTextFile drops the mark and reports its kind; WriteTextFile
 * takes that kind to decide whether the bytes need converting, and stores no mark. The rest covers
 * failures: each must surface as a Failure with an exact text. Faults that are hard to make on
 * disk come from FaultySystemCalls, whose open and close counts also show that no descriptor is
 * left open.
 */
#include "TextFile.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "AnsiConversion.h"
#include "FailureText.h"
#include "Failure.h"
#include "FaultySystemCalls.h"
#include "CodePages.h"
#include "ExpectFailure.h"
#include "TempDir.h"

namespace quennow {
namespace {

using testing::Hex;
using testing::ReadFile;
using testing::TempDir;
using testing::ToHex;
using testing::WriteFile;

using testing::Gbk;

using testing::ExpectFailure;

struct MarkCase {
  const char* name;
  std::string file;
  MarkKind mark;
  std::string text;
};

class ReadMarkCases : public ::testing::TestWithParam<MarkCase> {};

// Both sides are compared as hex so that NUL and unprintable bytes show up in a failure report.
TEST_P(ReadMarkCases, DetectsMarkAndDropsIt) {
  TempDir dir;
  WriteFile(dir / "f", GetParam().file);
  const TextFileContent content = ReadTextFile(dir / "f");
  EXPECT_EQ(content.mark, GetParam().mark);
  EXPECT_EQ(ToHex(content.text), ToHex(GetParam().text));
}

// Two bytes decide the mark, but a UTF-8 mark takes three bytes away: EF BB 41 42 loses the 41 and
// leaves "B", and EF BB alone leaves nothing. A single FF or EF is too short to be a mark and
// stays in the text.
INSTANTIATE_TEST_SUITE_P(
    TextFile, ReadMarkCases,
    ::testing::Values(MarkCase{"Empty", "", MarkKind::MarkNone, ""},
                      MarkCase{"OneByteFF", Hex("FF"), MarkKind::MarkNone, Hex("FF")},
                      MarkCase{"OneByteEF", Hex("EF"), MarkKind::MarkNone, Hex("EF")},
                      MarkCase{"OnlyUtf16Mark", Hex("FF FE"), MarkKind::MarkUtf16Le, ""},
                      MarkCase{"OnlyTwoUtf8MarkBytes", Hex("EF BB"), MarkKind::MarkUtf8, ""},
                      MarkCase{"Utf8Mark", Hex("EF BB BF 61 62 63"), MarkKind::MarkUtf8, "abc"},
                      MarkCase{"ThirdMarkByteNotLookedAt", Hex("EF BB 41 42"), MarkKind::MarkUtf8, "B"},
                      MarkCase{"BigEndianIsNoMark", Hex("FE FF 00 41"), MarkKind::MarkNone, Hex("FE FF 00 41")},
                      MarkCase{"Utf16Text", Hex("FF FE 41 00 2D 4E"), MarkKind::MarkUtf16Le, Hex("41 00 2D 4E")},
                      MarkCase{"NulBytesCarried", Hex("00 00 61 00"), MarkKind::MarkNone, Hex("00 00 61 00")}),
    [](const auto& info) { return std::string(info.param.name); });

struct ExportCase {
  const char* name;
  MarkKind mark;
  ExportFormat format;
  std::string text;
  std::string stored;
};

class ExportCases : public ::testing::TestWithParam<ExportCase> {};

// The mark passed in only says how to take the text; it is not put back, so KeepUtf8 stores its
// six bytes with no EF BB BF before them.
TEST_P(ExportCases, StoresBytesWithoutMark) {
  TempDir dir;
  const ExportCase& c = GetParam();
  WriteTextFile(Gbk(), dir / "out", c.text, c.mark, c.format);
  EXPECT_EQ(ToHex(*ReadFile(dir / "out")), ToHex(c.stored));
}

// The same two characters in both encodings: two bytes each in GBK, three each in UTF-8.
const std::string kGbk = Hex("D6 D0 CE C4"), kUtf8 = Hex("E4 B8 AD E6 96 87");
// ExportGbk converts only text that had a UTF-8 mark. ExportUtf8 leaves that text alone and takes
// other bytes as GBK, even after a UTF-16 mark; 41 00 comes out the same because both bytes are
// ASCII.
INSTANTIATE_TEST_SUITE_P(
    TextFile, ExportCases,
    ::testing::Values(ExportCase{"KeepNone", MarkKind::MarkNone, ExportFormat::ExportKeep, kGbk, kGbk},
                      ExportCase{"KeepUtf8", MarkKind::MarkUtf8, ExportFormat::ExportKeep, kUtf8, kUtf8},
                      ExportCase{"KeepUtf16", MarkKind::MarkUtf16Le, ExportFormat::ExportKeep, Hex("2D 4E"), Hex("2D 4E")},
                      ExportCase{"GbkNoneUnchanged", MarkKind::MarkNone, ExportFormat::ExportGbk, kUtf8, kUtf8},
                      ExportCase{"GbkUtf16Unchanged", MarkKind::MarkUtf16Le, ExportFormat::ExportGbk, Hex("2D 4E"), Hex("2D 4E")},
                      ExportCase{"GbkUtf8Converted", MarkKind::MarkUtf8, ExportFormat::ExportGbk, kUtf8, kGbk},
                      ExportCase{"Utf8NoneConverted", MarkKind::MarkNone, ExportFormat::ExportUtf8, kGbk, kUtf8},
                      ExportCase{"Utf8Utf16BytesTakenAsGbk", MarkKind::MarkUtf16Le, ExportFormat::ExportUtf8,
                                 Hex("41 00"), Hex("41 00")},
                      ExportCase{"Utf8Utf8Unchanged", MarkKind::MarkUtf8, ExportFormat::ExportUtf8, kUtf8, kUtf8},
                      ExportCase{"EmptyStaysEmpty", MarkKind::MarkUtf8, ExportFormat::ExportGbk, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextFile, UnconvertibleUtf8TextIsRefusedBeforeTheFileIsTouched) {
  TempDir dir;
  WriteFile(dir / "f", "before");
  // The text is "a" and U+1F600, a four-byte character above U+FFFF. The old content surviving
  // shows that the conversion is tried before the file is opened for writing, which would empty
  // it.
  ExpectFailure([&] { WriteTextFile(Gbk(), dir / "f", Hex("61 F0 9F 98 80"), MarkKind::MarkUtf8, ExportFormat::ExportGbk); },
                "Cannot convert file \"" + (dir / "f") +
                    "\" to code page 936. Its text is not UTF-8 of characters up to U+FFFF; the file is left as it was");
  EXPECT_EQ(*ReadFile(dir / "f"), "before");
}

TEST(TextFile, OpenFailuresNameTheFullPath) {
  TempDir dir;
  testing::CurrentDirectory cd(dir.Path());
  ::mkdir((dir / "folder").c_str(), 0700);
  ExpectFailure([] { ReadTextFile("sub/../missing.txt"); },
                "Cannot open file \"" + (dir / "sub/../missing.txt") + "\". " + ErrorReason(ENOENT));
  ExpectFailure([] { ReadTextFile("folder"); },
                "Cannot open file \"" + (dir / "folder") + "\". " + ErrorReason(EISDIR));
  // An empty name is quoted as it is, not turned into the current directory.
  ExpectFailure([] { ReadTextFile(""); }, "Cannot open file \"\". " + ErrorReason(ENOENT));
}

TEST(TextFile, SpecialFilesFailTheOpenAndNeverBlock) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // A socket file: bound, then the descriptor closed; the name stays.
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  // Zeroed first, so that the path copied in below without its terminator still ends in a NUL.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = dir / "sock";
  // Strictly less, to leave room for that NUL.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(sock);
  // Nobody writes to the FIFO, so an ordinary blocking open for reading would hang the test here
  // instead of failing it.
  for (const std::string& path : {dir / "fifo", std::string("/dev/null")}) {
    ExpectFailure([&] { ReadTextFile(path); }, "Cannot open file \"" + path + "\". Not a regular file");
  }
  // The system itself refuses to open a socket.
  ExpectFailure([&] { ReadTextFile(socketPath); }, "Cannot open file \"" + socketPath + "\". " + ErrorReason(ENXIO));
}

TEST(TextFile, FilesOf2GiBAreRefusedBeforeAnyAllocation) {
  TempDir dir;
  // The first size is one more than a signed 32-bit number can hold; the second would become 0 if
  // cut to 32 bits and pass for an empty file.
  for (const off_t size : {off_t{0x80000000LL}, off_t{0x100000000LL}}) {
    const std::string path = dir / "big";
    WriteFile(path, "");
    ASSERT_EQ(::truncate(path.c_str(), size), 0);  // sparse: takes no disk space
    ExpectFailure([&] { ReadTextFile(path); },
                  "Cannot read file \"" + path + "\". Files of 2 GiB or more are not supported");
  }
}

TEST(TextFile, ShortReadIsStreamReadErrorAndClosesTheFile) {
  TempDir dir;
  WriteFile(dir / "f", std::string(1000, 'x'));
  testing::FaultySystemCalls sys;
  sys.readBudget = 500;  // as if the file shrank between the size and the read
  ExpectFailure([&] { ReadTextFile(dir / "f", sys); }, "Stream read error");
  // The failure is thrown after the open, so equal counts show that the descriptor is closed on
  // that path too.
  EXPECT_EQ(sys.opens, sys.closes);
}

// One way for a write to go wrong: the bytes that may be written before the shortfall, and whether
// the close reports an error.
struct WriteFaultCase {
  const char* name;
  std::size_t writeBudget;
  bool failClose;
};

class WriteFaultCases : public ::testing::TestWithParam<WriteFaultCase> {};

TEST_P(WriteFaultCases, ShortfallIsStreamWriteError) {
  TempDir dir;
  testing::FaultySystemCalls sys;
  sys.writeBudget = GetParam().writeBudget;
  sys.failClose = GetParam().failClose;
  // Every budget is measured against these 4096 bytes: 0 and 1000 fall short, and the largest
  // size_t never does, which leaves the close as the only fault in CloseFails.
  ExpectFailure([&] { WriteWholeFile(dir / "f", std::string(4096, 'y'), std::nullopt, sys); }, "Stream write error");
  EXPECT_EQ(sys.opens, sys.closes);
}

INSTANTIATE_TEST_SUITE_P(TextFile, WriteFaultCases,
                         ::testing::Values(WriteFaultCase{"NothingWritten", 0, false},
                                           WriteFaultCase{"PartlyWritten", 1000, false},
                                           WriteFaultCase{"CloseFails", static_cast<std::size_t>(-1), true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextFile, RealFileSizeLimitGivesStreamWriteError) {
  TempDir dir;
  // In a child, so the lowered limit and ignored signal stay there.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limit alike, in bytes: the 5000 below cross it after 1000. With SIGXFSZ
    // ignored the write fails with EFBIG; otherwise the signal would kill the child.
    rlimit limit{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The child leaves through _exit, so it runs neither the destructor of its copy of dir nor the
    // rest of the test program. It exits with 0 for the expected text, 2 for another Failure and 1
    // when the write succeeds.
    try {
      WriteWholeFile(dir / "f", std::string(5000, 'z'), std::nullopt);
    } catch (const Failure& e) {
      ::_exit(std::string(e.what()) == "Stream write error" ? 0 : 2);
    }
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by a signal has no exit code, hence WIFEXITED first; the raw status is printed
  // to tell the cases apart.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(TextFile, CreateFailureNamesTheFullPath) {
  TempDir dir;
  testing::FaultySystemCalls sys;
  // Injected, because permission bits on a real folder would not stop a test run as root.
  sys.createError = EACCES;
  ExpectFailure([&] { WriteWholeFile(dir / "f", "x", std::nullopt, sys); },
                "Cannot create file \"" + (dir / "f") + "\". " + ErrorReason(EACCES));
}

TEST(TextFile, WrittenFileKeepsPermissionBits) {
  TempDir dir;
  const std::string path = dir / "f";
  // The mode has the form stat gives, file type included, which the mask 07777 below strips again.
  // The owner and group are the test's own, so keeping them needs no privilege.
  WriteWholeFile(path, "x", FileOwnership{S_IFREG | 0640, ::getuid(), ::getgid()});
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The old content is 25 bytes and the new one 3; without truncation the last 22 old bytes would
// still follow "new".
TEST(TextFile, RewriteEmptiesLongerFile) {
  TempDir dir;
  WriteFile(dir / "f", "a much longer old content");
  WriteWholeFile(dir / "f", "new", std::nullopt);
  EXPECT_EQ(*ReadFile(dir / "f"), "new");
}

}  // namespace
}  // namespace quennow
