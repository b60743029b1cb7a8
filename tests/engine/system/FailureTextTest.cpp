/*
 * Checks how failures become text for the user: the full path named in a message, the system's
 * reason for an error number, and the one line shown for a caught exception. Path rules differ by
 * platform, so FullPathCase and its suite exist twice: on Windows they ask the real system,
 * elsewhere FixedDirectory supplies the current directory so that expected paths can be written
 * out in full. The reason and exception tests build on ErrorReason and UserMessageOf and need no
 * files on disk.
 */
#include "FailureText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "Failure.h"
#ifndef _WIN32
#include "TestLocale.h"
#endif

namespace quennow {
namespace {

#ifdef _WIN32
struct FullPathCase {
  std::string path;
  std::string expected;
};

// On Windows the system makes the full path (GetFullPathNameW): its own
// rules for drives, "/" and "\\", "." and "..".
class FullPathCases : public ::testing::TestWithParam<FullPathCase> {};

TEST_P(FullPathCases, IsWhatTheSystemMakesOfIt) {
  EXPECT_EQ(FullPath(GetParam().path, SystemCalls::Real()), GetParam().expected);
}

// Bytes must come back unchanged even where they are not valid UTF-8: ED A0 80 encodes a lone
// surrogate. An empty path stays empty and does not become the current directory.
INSTANTIATE_TEST_SUITE_P(FailureText, FullPathCases,
                         ::testing::Values(FullPathCase{"C:\\docs\\sub\\..\\a.txt", "C:\\docs\\a.txt"},
                                           FullPathCase{"C:/docs//x/./y", "C:\\docs\\x\\y"},
                                           FullPathCase{"C:\\\xE4\xB8\xAD\\\xE0\xB8\x81.txt", "C:\\\xE4\xB8\xAD\\\xE0\xB8\x81.txt"},
                                           FullPathCase{"C:\\x\xED\xA0\x80.txt", "C:\\x\xED\xA0\x80.txt"},
                                           FullPathCase{"", ""}));

TEST(FailureText, RelativePathsJoinTheCurrentDirectory) {
  const std::string cwd = SystemCalls::Real().CurrentDirectory();
  ASSERT_FALSE(cwd.empty());
  // The root of a drive, such as C:\, already ends in a backslash; adding another would expect a
  // doubled one.
  const std::string expected = cwd.back() == '\\' ? cwd + "a.txt" : cwd + "\\a.txt";
  EXPECT_EQ(FullPath("sub\\..\\a.txt", SystemCalls::Real()), expected);
}

#else
// A current directory that never changes under the test.
class FixedDirectory : public SystemCalls {
 public:
  explicit FixedDirectory(std::string cwd = "/home/user/docs") : cwd_(std::move(cwd)) {}
  std::string CurrentDirectory() override { return cwd_; }

 private:
  std::string cwd_;
};

struct FullPathCase {
  std::string path;
  std::string expected;
  // Last and defaulted, so that most cases give just path and expected; the value matches
  // FixedDirectory's own default.
  std::string cwd = "/home/user/docs";
};

class FullPathCases : public ::testing::TestWithParam<FullPathCase> {};

// Only what cannot change what the system resolves is tidied: ".." and a
// closing "." stay.
TEST_P(FullPathCases, NamesWhatTheSystemTries) {
  FixedDirectory sys(GetParam().cwd);
  EXPECT_EQ(FullPath(GetParam().path, sys), GetParam().expected);
}

// With "nosuchdir/../a.txt" the system fails if nosuchdir is missing, so folding the ".." would
// name a file that was never tried. Repeated slashes shrink to one, yet a closing slash stays:
// "/tmp/dir//" gives "/tmp/dir/". In "x/./" the "." still counts as closing. A current directory
// of "/" must not give "//a.txt", and the bytes B2 E2, which are not UTF-8, pass through as they
// are.
INSTANTIATE_TEST_SUITE_P(FailureText, FullPathCases,
                         ::testing::Values(FullPathCase{"a.txt", "/home/user/docs/a.txt"},
                                           FullPathCase{"nosuchdir/../a.txt", "/home/user/docs/nosuchdir/../a.txt"},
                                           FullPathCase{"../../../../a.txt", "/home/user/docs/../../../../a.txt"},
                                           FullPathCase{"./a.txt", "/home/user/docs/a.txt"},
                                           FullPathCase{"/tmp//x/./y", "/tmp/x/y"},
                                           FullPathCase{"//tmp/x", "/tmp/x"},
                                           FullPathCase{"/tmp/x/.", "/tmp/x/."},
                                           FullPathCase{"x/./", "/home/user/docs/x/./"},
                                           FullPathCase{"/tmp/dir/", "/tmp/dir/"},
                                           FullPathCase{"/tmp/dir//", "/tmp/dir/"},
                                           FullPathCase{"/", "/"},
                                           FullPathCase{"", ""},
                                           FullPathCase{"a.txt", "/a.txt", "/"},
                                           FullPathCase{"\xB2\xE2.txt", "/home/user/docs/\xB2\xE2.txt"}));

#endif

TEST(FailureText, ReasonHasNoTrailingBlanksOrFullStop) {
  // 9999 is a number without a system message of its own; it too must give a usable reason.
  for (int error : {ENOENT, EACCES, EISDIR, ENOSPC, EIO, 9999}) {
    const std::string reason = ErrorReason(error);
    // Fatal, because back() on an empty string is undefined.
    ASSERT_FALSE(reason.empty());
    EXPECT_NE(reason.back(), '.');
    // Without the cast, a UTF-8 byte from 0x80 up would be negative where char is signed, and
    // would fail the comparison.
    EXPECT_GT(static_cast<unsigned char>(reason.back()), 32);
  }
}

#ifndef _WIN32
// The expected reason comes from ErrorReason itself, so this holds in every locale and pins just
// the wording around it and the quoted path. The ".." must still be visible there.
TEST(FailureText, MessagesQuoteTheFullPath) {
  FixedDirectory sys;
  EXPECT_EQ(CannotOpenText("x/../a.txt", ENOENT, sys),
            "Cannot open file \"/home/user/docs/x/../a.txt\". " + ErrorReason(ENOENT));
  EXPECT_EQ(CannotCreateText("/r/b.txt", EACCES, sys), "Cannot create file \"/r/b.txt\". " + ErrorReason(EACCES));
}

#endif
#ifndef _WIN32
// The system's reasons come in the locale's encoding; every message is UTF-8.
TEST(FailureText, ReasonIsUtf8WhateverTheLocalesEncoding) {
  for (const char* charmap : {"GBK", "UTF-8"}) {
    SCOPED_TRACE(charmap);
    testing::TestLocale locale("zh_CN", charmap);
    // GTEST_SKIP leaves the whole test, so a missing GBK locale also skips the UTF-8 round.
    if (!locale.Ok()) GTEST_SKIP() << "cannot make the locale zh_CN." << charmap;
    char buffer[256];
    // The returned pointer is read, not buffer: the GNU strerror_r may return a static string and
    // leave buffer untouched.
    if (std::string(strerror_r(ENOENT, buffer, sizeof buffer)) == "No such file or directory") {
      GTEST_SKIP() << "no Chinese system messages installed";
    }
    EXPECT_EQ(ErrorReason(ENOENT), "没有那个文件或目录");
    EXPECT_EQ(ErrorReason(EACCES), "权限不够");
  }
}
#endif

struct UserMessageCase {
  const char* name;
  // An exception_ptr can hold a value of any type, or none, so one table covers them all.
  std::exception_ptr failure;
  const char* shown;
};

class UserMessageCases : public ::testing::TestWithParam<UserMessageCase> {};

TEST_P(UserMessageCases, OneTextForEachKindOfFailure) {
  EXPECT_EQ(UserMessageOf(GetParam().failure), GetParam().shown);
}

// std::bad_array_new_length derives from std::bad_alloc and shares its text, whereas other
// standard exceptions show their what(). The int 42 has no what() to show. A null pointer must be
// caught before any rethrow, since std::rethrow_exception on null is undefined.
INSTANTIATE_TEST_SUITE_P(
    FailureText, UserMessageCases,
    ::testing::Values(UserMessageCase{"EngineFailure", std::make_exception_ptr(Failure("Stream read error")),
                                      "Stream read error"},
                      UserMessageCase{"StandardException", std::make_exception_ptr(std::out_of_range("index")),
                                      "index"},
                      UserMessageCase{"OutOfMemory", std::make_exception_ptr(std::bad_alloc()), "Out of memory"},
                      UserMessageCase{"ArrayTooLong", std::make_exception_ptr(std::bad_array_new_length()),
                                      "Out of memory"},
                      UserMessageCase{"NotAnException", std::make_exception_ptr(42), "Unknown failure"},
                      UserMessageCase{"Nothing", std::exception_ptr(), "Unknown failure"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quennow
