/*
 * Checks how a path becomes the full path quoted in failure messages, and how a system error
 * number becomes the reason that follows it. On Windows the path cases run against the real
 * system; elsewhere they run against a fixed current directory, so the expected strings can be
 * constants. The message tests build their expected text with ErrorReason itself, so they pin the
 * wording around the reason and not the system's own words.
 */
#include "FailureText.h"

#include <gtest/gtest.h>

#include <cerrno>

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

// The fourth path holds the three-byte form of a lone surrogate, U+D800, which must survive the
// trip through UTF-16 and back unchanged.
INSTANTIATE_TEST_SUITE_P(FailureText, FullPathCases,
                         ::testing::Values(FullPathCase{"C:\\docs\\sub\\..\\a.txt", "C:\\docs\\a.txt"},
                                           FullPathCase{"C:/docs//x/./y", "C:\\docs\\x\\y"},
                                           FullPathCase{"C:\\\xE4\xB8\xAD\\\xE0\xB8\x81.txt", "C:\\\xE4\xB8\xAD\\\xE0\xB8\x81.txt"},
                                           FullPathCase{"C:\\x\xED\xA0\x80.txt", "C:\\x\xED\xA0\x80.txt"},
                                           FullPathCase{"", ""}));

TEST(FailureText, RelativePathsJoinTheCurrentDirectory) {
  const std::string cwd = SystemCalls::Real().CurrentDirectory();
  ASSERT_FALSE(cwd.empty());
  // Only the root of a drive ends in a backslash: "C:\" gives "C:\a.txt", while "C:\docs" needs a
  // separator added.
  const std::string expected = cwd.back() == '\\' ? cwd + "a.txt" : cwd + "\\a.txt";
  EXPECT_EQ(FullPath("sub\\..\\a.txt", SystemCalls::Real()), expected);
}

#else
// A current directory that never changes under the test.
class FixedDirectory : public SystemCalls {
 public:
  std::string CurrentDirectory() override { return "/home/user/docs"; }
};

struct FullPathCase {
  std::string path;
  std::string expected;
};

class FullPathCases : public ::testing::TestWithParam<FullPathCase> {};

TEST_P(FullPathCases, NormalisesLexically) {
  FixedDirectory sys;
  EXPECT_EQ(FullPath(GetParam().path, sys), GetParam().expected);
}

// From three folders deep, the fourth ".." has nothing left to remove and is dropped at the root.
// A trailing slash is kept, an empty path is not joined to the directory, and bytes that are not
// UTF-8 pass through.
INSTANTIATE_TEST_SUITE_P(FailureText, FullPathCases,
                         ::testing::Values(FullPathCase{"a.txt", "/home/user/docs/a.txt"},
                                           FullPathCase{"sub/../a.txt", "/home/user/docs/a.txt"},
                                           FullPathCase{"./a.txt", "/home/user/docs/a.txt"},
                                           FullPathCase{"../../../../a.txt", "/a.txt"},
                                           FullPathCase{"/tmp//x/./y", "/tmp/x/y"},
                                           FullPathCase{"/tmp/dir/", "/tmp/dir/"},
                                           FullPathCase{"/", "/"},
                                           FullPathCase{"", ""},
                                           FullPathCase{"\xB2\xE2.txt", "/home/user/docs/\xB2\xE2.txt"}));

#endif

TEST(FailureText, ReasonHasNoTrailingBlanksOrFullStop) {
  // 9999 is there as a number without a message of its own; it too must give some text.
  for (int error : {ENOENT, EACCES, EISDIR, ENOSPC, EIO, 9999}) {
    const std::string reason = ErrorReason(error);
    ASSERT_FALSE(reason.empty());
    EXPECT_NE(reason.back(), '.');
    // The cast matters where char is signed: a last byte of 0x80 or more would compare as negative
    // and fail.
    EXPECT_GT(static_cast<unsigned char>(reason.back()), 32);
  }
}

#ifndef _WIN32
TEST(FailureText, MessagesQuoteTheFullPath) {
  FixedDirectory sys;
  EXPECT_EQ(CannotOpenText("x/../a.txt", ENOENT, sys),
            "Cannot open file \"/home/user/docs/a.txt\". " + ErrorReason(ENOENT));
  EXPECT_EQ(CannotCreateText("/r/b.txt", EACCES, sys), "Cannot create file \"/r/b.txt\". " + ErrorReason(EACCES));
}

#endif

}  // namespace
}  // namespace quennow
