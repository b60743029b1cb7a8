/*
 * Checks reading and writing of whole text files on real files in a temporary folder: which first
 * bytes are a mark, which bytes an export stores, and the exact text of failures. Tables of cases
 * feed the parameterized tests, and single tests cover opening, size limits, permissions and
 * rewriting. Where a fault is needed, a FaultySystemCalls set up beforehand is passed as the last
 * argument; it also counts opens and closes, so that a failing path can be checked for files left
 * open. Expected messages are built from the path and ErrorReason, since the system's reasons
 * differ by platform.
 */
#include "TextFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>

#include "SystemErrorWin32.h"
#else
#include <unistd.h>

#include "SocketFile.h"
#endif

#include "AnsiConversion.h"
#include "FailureText.h"
#include "Failure.h"
#include "FaultySystemCalls.h"
#include "CodePages.h"
#include "ExpectFailure.h"
#include "SparseFile.h"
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

// The name becomes part of the test's name, so it must be unique in its table and hold letters and
// digits alone. The text is what is left of the file's bytes once the mark is dropped, still in
// the file's own encoding.
struct MarkCase {
  const char* name;
  std::string file;
  MarkKind mark;
  std::string text;
};

class ReadMarkCases : public ::testing::TestWithParam<MarkCase> {};

TEST_P(ReadMarkCases, DetectsMarkAndDropsIt) {
  TempDir dir;
  WriteFile(dir / "f", GetParam().file);
  const TextFileContent content = ReadTextFile(dir / "f");
  EXPECT_EQ(content.mark, GetParam().mark);
  // Compared as hex, so that a mismatch in NUL or non-ASCII bytes can be read in the test's
  // output.
  EXPECT_EQ(ToHex(content.text), ToHex(GetParam().text));
}

// The cases step through the lengths at which a mark could be misjudged: one byte, two of the
// three UTF-8 mark bytes, then a whole mark with and without text. An incomplete mark stays in the
// text. FF FE 41 00 2D 4E loses its first two bytes and keeps the other four as they stand, so
// reading converts nothing.
INSTANTIATE_TEST_SUITE_P(
    TextFile, ReadMarkCases,
    ::testing::Values(MarkCase{"Empty", "", MarkKind::MarkNone, ""},
                      MarkCase{"OneByteFF", Hex("FF"), MarkKind::MarkNone, Hex("FF")},
                      MarkCase{"OneByteEF", Hex("EF"), MarkKind::MarkNone, Hex("EF")},
                      MarkCase{"OnlyUtf16Mark", Hex("FF FE"), MarkKind::MarkUtf16Le, ""},
                      MarkCase{"OnlyTwoUtf8MarkBytes", Hex("EF BB"), MarkKind::MarkNone, Hex("EF BB")},
                      MarkCase{"OnlyUtf8Mark", Hex("EF BB BF"), MarkKind::MarkUtf8, ""},
                      MarkCase{"Utf8Mark", Hex("EF BB BF 61 62 63"), MarkKind::MarkUtf8, "abc"},
                      // EF BB is 锘 in GBK: without BF behind it, no mark.
                      MarkCase{"GbkTextStartingWithEfBb", Hex("EF BB 41 42"), MarkKind::MarkNone, Hex("EF BB 41 42")},
                      MarkCase{"GbkEfBbThenCharacter", Hex("EF BB D6 D0"), MarkKind::MarkNone, Hex("EF BB D6 D0")},
                      MarkCase{"Utf16Text", Hex("FF FE 41 00 2D 4E"), MarkKind::MarkUtf16Le, Hex("41 00 2D 4E")},
                      MarkCase{"NulBytesCarried", Hex("00 00 61 00"), MarkKind::MarkNone, Hex("00 00 61 00")}),
    [](const auto& info) { return std::string(info.param.name); });

// FE FF is no mark this program reads: UTF-16BE taken as code-page text
// would be matched and converted as garbage.
TEST(TextFile, Utf16BigEndianIsRefusedAsSuch) {
  TempDir dir;
  const std::string path = dir / "f";
  // 00 41 is the letter A in big-endian order: the file is well-formed, and is refused for its
  // byte order alone.
  WriteFile(path, Hex("FE FF 00 41"));
  ExpectFailure([&] { ReadTextFile(path); },
                "Cannot read file \"" + path + "\". It starts with FE FF: UTF-16 big-endian is not supported");
}

// The text is given without a mark, in the given encoding; stored is the whole resulting file,
// including a mark where one is written.
struct ExportCase {
  const char* name;
  TextEncoding encoding;
  ExportFormat format;
  std::string text;
  std::string stored;
};

class ExportCases : public ::testing::TestWithParam<ExportCase> {};

TEST_P(ExportCases, StoresTheFormatsBytes) {
  TempDir dir;
  const ExportCase& c = GetParam();
  WriteTextFile(Gbk(), dir / "out", c.text, c.encoding, c.format);
  EXPECT_EQ(ToHex(*ReadFile(dir / "out")), ToHex(c.stored));
}

// The same two characters, U+4E2D and U+6587, in three encodings, so that a conversion between any
// two of them has a known result.
const std::string kGbk = Hex("D6 D0 CE C4"), kUtf8 = Hex("E4 B8 AD E6 96 87"), kUtf16 = Hex("2D 4E 87 65");
// These name encodings, while the similar names above hold bytes: kUtf8Text says how to read a
// text, kUtf8 is one.
constexpr TextEncoding kPage = TextEncoding::CodePage, kUtf8Text = TextEncoding::Utf8,
                       kUtf16Text = TextEncoding::Utf16Le;
constexpr ExportFormat kKeep = ExportFormat::ExportKeep, kToGbk = ExportFormat::ExportGbk,
                       kToUtf8 = ExportFormat::ExportUtf8;
// Text already in the target encoding is stored without a check: 81 30 FF and C3 28 are ill-formed
// and still go through. UTF-16 kept as it is gets FF FE in front, even when empty; converted text
// gets no mark. The units D83D DE00 must be joined before encoding: 10000 + (3D << 10) + 200 in
// hex is U+1F600, the four bytes F0 9F 98 80, not two three-byte forms.
INSTANTIATE_TEST_SUITE_P(
    TextFile, ExportCases,
    ::testing::Values(ExportCase{"KeepCodePage", kPage, kKeep, kGbk, kGbk},
                      ExportCase{"KeepUtf8WithoutMark", kUtf8Text, kKeep, kUtf8, kUtf8},
                      ExportCase{"KeepUtf16WithItsMark", kUtf16Text, kKeep, kUtf16, Hex("FF FE") + kUtf16},
                      ExportCase{"GbkCodePageUnchecked", kPage, kToGbk, Hex("81 30 FF"), Hex("81 30 FF")},
                      ExportCase{"GbkUtf8Converted", kUtf8Text, kToGbk, kUtf8, kGbk},
                      ExportCase{"GbkUtf16Converted", kUtf16Text, kToGbk, kUtf16 + Hex("0A 00"), kGbk + "\n"},
                      ExportCase{"Utf8CodePageConverted", kPage, kToUtf8, kGbk, kUtf8},
                      ExportCase{"Utf8Utf16Converted", kUtf16Text, kToUtf8, kUtf16, kUtf8},
                      ExportCase{"Utf8Utf16PairIsOneFourByteForm", kUtf16Text, kToUtf8, Hex("3D D8 00 DE"),
                                 Hex("F0 9F 98 80")},
                      ExportCase{"Utf8Utf8Unchecked", kUtf8Text, kToUtf8, Hex("C3 28"), Hex("C3 28")},
                      ExportCase{"EmptyStaysEmpty", kUtf8Text, kToGbk, "", ""},
                      ExportCase{"EmptyUtf16KeepsItsMark", kUtf16Text, kKeep, "", Hex("FF FE")}),
    [](const auto& info) { return std::string(info.param.name); });

// A conversion that cannot carry every character is refused, naming the
// file, what could not be carried and where; the file is left as it was.
struct RefusalCase {
  const char* name;
  TextEncoding encoding;
  ExportFormat format;
  std::string text;
  std::string reason;  // what follows "Cannot convert file "<path>" to "
};

class RefusalCases : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalCases, NameWhatAndWhereAndTouchNothing) {
  TempDir dir;
  const RefusalCase& c = GetParam();
  // The file needs content beforehand: a write that emptied or replaced it before the conversion
  // had succeeded would show in the last check.
  WriteFile(dir / "f", "before");
  ExpectFailure([&] { WriteTextFile(Gbk(), dir / "f", c.text, c.encoding, c.format); },
                "Cannot convert file \"" + (dir / "f") + "\" to " + c.reason);
  EXPECT_EQ(*ReadFile(dir / "f"), "before");
}

INSTANTIATE_TEST_SUITE_P(
    TextFile, RefusalCases,
    ::testing::Values(
        RefusalCase{"EmojiToGbk", kUtf8Text, kToGbk, Hex("61 F0 9F 98 80"),
                    "code page 936: U+1F600 \"\xF0\x9F\x98\x80\" at line 1, column 2 has no form in it"},
        RefusalCase{"ThaiToGbk", kUtf8Text, kToGbk, "a\nb\nabcdef" + Hex("E0 B8 81"),
                    "code page 936: U+0E01 \"\xE0\xB8\x81\" at line 3, column 7 has no form in it"},
        RefusalCase{"HangulToGbk", kUtf8Text, kToGbk, Hex("ED 95 9C"),
                    "code page 936: U+D55C \"\xED\x95\x9C\" at line 1, column 1 has no form in it"},
        RefusalCase{"MalformedUtf8ToGbk", kUtf8Text, kToGbk, Hex("41 C3 28"),
                    "code page 936: byte C3 at line 1, column 2 is no UTF-8 character"},
        RefusalCase{"Gb18030FourByteToUtf8", kPage, kToUtf8, Hex("61 62 63 64 81 30 89 38"),
                    "UTF-8: bytes 81 30 at line 1, column 5 are no character of code page 936"},
        RefusalCase{"LoneLeadAtTheEndToUtf8", kPage, kToUtf8, Hex("D6 D0 D6"),
                    "UTF-8: byte D6 at line 1, column 2 is no character of code page 936"},
        RefusalCase{"Utf16LoneSurrogateToUtf8", kUtf16Text, kToUtf8, Hex("41 00 0A 00 00 D8 41 00"),
                    "UTF-8: U+D800 at line 2, column 1 is half of a surrogate pair"},
        RefusalCase{"Utf16ThaiToGbk", kUtf16Text, kToGbk, Hex("41 00 01 0E"),
                    "code page 936: U+0E01 \"\xE0\xB8\x81\" at line 1, column 2 has no form in it"},
        RefusalCase{"Utf16OddByteToUtf8", kUtf16Text, kToUtf8, Hex("41 00 42"),
                    "UTF-8: byte 42 at line 1, column 2 is half of a UTF-16 unit"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextFile, OpenFailuresNameTheFullPath) {
  TempDir dir;
  // Declared after the temporary folder, so it is destroyed first, while that folder still exists.
  testing::CurrentDirectory cd(dir.Path());
  std::filesystem::create_directory(dir.Path() / "folder");
#ifdef _WIN32
  const std::string tried = dir / "missing.txt";  // Windows itself folds ".." by text
#else
  const std::string tried = dir / "sub/../missing.txt";  // the system walks through sub, which is not there
#endif
  // The path goes in relative, and the message must give it with the current directory in front.
  ExpectFailure([] { ReadTextFile("sub/../missing.txt"); },
                "Cannot open file \"" + tried + "\". " + ErrorReason(ENOENT));
#ifdef _WIN32
  const int folderError = EACCES;  // Windows refuses to open a folder as a file
#else
  const int folderError = EISDIR;
#endif
  ExpectFailure([] { ReadTextFile("folder"); },
                "Cannot open file \"" + (dir / "folder") + "\". " + ErrorReason(folderError));
#ifdef _WIN32
  const int emptyNameError = ErrorNumberFromWin32(ERROR_PATH_NOT_FOUND);  // no name: no path
#else
  const int emptyNameError = ENOENT;
#endif
  // An empty path stays empty in the message; completing it would name the current directory,
  // which was not asked for.
  ExpectFailure([] { ReadTextFile(""); }, "Cannot open file \"\". " + ErrorReason(emptyNameError));
}

#ifdef _WIN32
TEST(TextFile, DevicesFailTheOpen) {
  // Windows resolves the bare name NUL to the device path \\.\NUL whatever the current directory
  // is, and the message shows that full form.
  ExpectFailure([] { ReadTextFile("NUL"); }, "Cannot open file \"\\\\.\\NUL\". Not a regular file");
}
#else
// FIFOs and sockets in the file system: POSIX only.
TEST(TextFile, SpecialFilesFailTheOpenAndNeverBlock) {
  TempDir dir;
  // Nothing ever writes to this FIFO. A plain blocking open for reading would wait for a writer
  // forever, so a regression here hangs the test instead of failing it.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const std::string socketPath = dir / "sock";
  testing::MakeSocketFile(socketPath);
  // The system itself refuses to open a socket (ENXIO); the message still says what it is.
  for (const std::string& path : {dir / "fifo", std::string("/dev/null"), socketPath}) {
    ExpectFailure([&] { ReadTextFile(path); }, "Cannot open file \"" + path + "\". Not a regular file");
  }
}

#endif

TEST(TextFile, FilesOf2GiBAreRefusedBeforeAnyAllocation) {
  TempDir dir;
  // The first size is exactly 2 GiB, the smallest one refused. The second is 4 GiB, whose low 32
  // bits are zero: a size cut to 32 bits would pass for an empty file.
  for (const std::int64_t size : {std::int64_t{0x80000000LL}, std::int64_t{0x100000000LL}}) {
    const std::string path = dir / "big";
    // A fatal assertion inside the helper would leave just the helper; the wrapper ends this test
    // as well, so that no read is tried on a file that was not made.
    ASSERT_NO_FATAL_FAILURE(testing::MakeSparseFile(path, size));
    ExpectFailure([&] { ReadTextFile(path); },
                  "Cannot read file \"" + path + "\". Files of 2 GiB or more are not supported");
  }
}

TEST(TextFile, ShortReadIsStreamReadErrorAndClosesTheFile) {
  TempDir dir;
  WriteFile(dir / "f", std::string(1000, 'x'));
  testing::FaultySystemCalls sys;
  sys.readBudget = 500;  // as if the file shrank between the size and the read
  ExpectFailure([&] { ReadTextFile(dir / "f", sys); },
                "Stream read error \"" + (dir / "f") + "\". The file became shorter while it was read");
  // The failure leaves by an exception, and the file must be closed on that way out too.
  EXPECT_EQ(sys.opens, sys.closes);
}

struct WriteFaultCase {
  const char* name;
  // How many bytes can be written before writing fails for lack of space; the largest std::size_t
  // stands for no limit.
  std::size_t writeBudget;
  bool lateWriteError;  // the write goes through, its close (or flush) fails
  int reason;           // what the message names
};

class WriteFaultCases : public ::testing::TestWithParam<WriteFaultCase> {};

TEST_P(WriteFaultCases, ShortfallIsStreamWriteError) {
  TempDir dir;
  testing::FaultySystemCalls sys;
  sys.writeBudget = GetParam().writeBudget;
  if (GetParam().lateWriteError) sys.FailTheLateWriteCheck();
  // The 4096 bytes exceed the budgets of 0 and 1000, so those cases fail with ENOSPC during the
  // write. With no limit they all go through, and the EIO of the late check is the one error left
  // to report.
  ExpectFailure([&] { WriteWholeFile(dir / "f", std::string(4096, 'y'), std::nullopt, sys); },
                "Stream write error \"" + (dir / "f") + "\". " + ErrorReason(GetParam().reason));
  // Equal counts show that the file was neither left open nor closed twice, even where the error
  // came after the last write.
  EXPECT_EQ(sys.opens, sys.closes);
}

INSTANTIATE_TEST_SUITE_P(TextFile, WriteFaultCases,
                         ::testing::Values(WriteFaultCase{"NothingWritten", 0, false, ENOSPC},
                                           WriteFaultCase{"PartlyWritten", 1000, false, ENOSPC},
                                           WriteFaultCase{"LateWriteError", static_cast<std::size_t>(-1), true, EIO}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextFile, CreateFailureNamesTheFullPath) {
  TempDir dir;
  testing::FaultySystemCalls sys;
  // The create itself fails, so the message must speak of creating, not of a stream write error.
  sys.createError = EACCES;
  ExpectFailure([&] { WriteWholeFile(dir / "f", "x", std::nullopt, sys); },
                "Cannot create file \"" + (dir / "f") + "\". " + ErrorReason(EACCES));
}

#ifdef _WIN32
// Of the permission bits Windows keeps one: read-only.
TEST(TextFile, WrittenFileKeepsReadOnly) {
  TempDir dir;
  const std::string path = dir / "f";
  // 0444 has no write bit, which is what read-only means on Windows. The content must still
  // arrive, as the last check shows.
  WriteWholeFile(path, "x", FileOwnership{S_IFREG | 0444, 0, 0});
  const std::wstring wide = testing::PathOf(path).wstring();
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  EXPECT_NE(attributes & FILE_ATTRIBUTE_READONLY, 0u);
  ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);  // so that the folder can go
  EXPECT_EQ(*ReadFile(path), "x");
}
#else
TEST(TextFile, WrittenFileKeepsPermissionBits) {
  TempDir dir;
  const std::string path = dir / "f";
  // The process's own user and group are given, so that setting them needs no privilege. 0640
  // differs from the 0644 that a plain create gives under the common umask 022, so the bits must
  // have been set on purpose.
  WriteWholeFile(path, "x", FileOwnership{S_IFREG | 0640, ::getuid(), ::getgid()});
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type, which st_mode holds beside the permission bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

#endif

TEST(TextFile, RewriteEmptiesLongerFile) {
  TempDir dir;
  WriteFile(dir / "f", "a much longer old content");
  // Written over the old bytes without emptying the file, "new" would leave "newuch longer old
  // content".
  WriteWholeFile(dir / "f", "new", std::nullopt);
  EXPECT_EQ(*ReadFile(dir / "f"), "new");
}

}  // namespace
}  // namespace quennow
