// One file's conversion in pieces on several threads against one conversion
// of the whole text: the same bytes, or the same refusal naming the same
// first bad place, wherever the pieces are cut.

#include "PieceConversion.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "CodePages.h"
#include "ConversionRefusal.h"
#include "FileDescriptor.h"
#include "PieceCuts.h"
#include "TempDir.h"

namespace quennow {
namespace {

using testing::Gb18030;
using testing::Gbk;
using testing::Hex;
using testing::Latin;
using testing::TempDir;
using testing::WriteFile;

// Whole characters and bytes that are none; `cuttable` leaves out every
// byte at which code-page text may be cut, so that only the conversion on
// one thread can take it.
std::string RandomText(std::mt19937& random, const AnsiCodePage& page, TextEncoding encoding, bool cuttable) {
  static const std::vector<std::string> gbk = {"a", Hex("D6 D0"), "\n", "1", Hex("B0 A1"), Hex("81 30"), Hex("FF"),
                                               Hex("80")};
  // Four-byte characters whose digits are no place to cut, and ones cut short.
  static const std::vector<std::string> gb18030 = {"a", Hex("81 30 81 30"), "\n", Hex("95 32 82 36"),
                                                   Hex("D6 D0"), "1", Hex("81 30"), Hex("84 31 A5 30")};
  static const std::vector<std::string> utf8 = {"a", "\xE4\xB8\xAD", "\n", "\xC3\xA9", "\xF0\x9F\x98\x80",
                                                "\xE4\xB8", "\xED\xA0\xBD", "\x80"};
  const auto& pieces =
      encoding == TextEncoding::Utf8 ? utf8 : page.LeadBytes().FourByteForms() ? gb18030 : gbk;
  std::string text;
  const std::size_t count = random() % 60;
  // Mostly texts that convert, so that the whole of them is compared.
  const std::size_t kinds = random() % 4 == 0 ? pieces.size() : 4;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& piece = pieces[random() % kinds];
    if (!cuttable && (piece == "\n")) continue;
    text += piece;
  }
  return text;
}

// The text in pieces through ConvertPiecesInParallel, from a file where it
// follows a few other bytes: the bytes, or "refused: " and the refusal.
std::string InPieces(const AnsiCodePage& page, const std::string& text, TextEncoding encoding, bool toPage,
                     unsigned jobs, std::size_t piece) {
  TempDir dir;
  const std::string path = (dir.Path() / "t.txt").string();
  const std::string front = "xyz";
  WriteFile(path, front + text);
  SystemCalls& sys = SystemCalls::Real();
  FileDescriptor file(sys, sys.Open(path.c_str(), O_RDONLY, 0));
  std::string out;
  try {
    ConvertPiecesInParallel(page, encoding, toPage, sys, file.Get(), static_cast<off_t>(front.size()),
                            static_cast<off_t>(front.size() + text.size()), jobs, piece,
                            [&](const char* data, std::size_t size) { out.append(data, size); });
  } catch (const ConversionRefused& refused) {
    return std::string("refused: ") + refused.what();
  }
  return out;
}

TEST(ConvertPiecesInParallel, AgreesWithOneConversionOfTheWholeText) {
  struct Case {
    const char* name;
    const AnsiCodePage* page;
    TextEncoding encoding;
    bool toPage;
    bool cuttable;
  };
  std::vector<Case> cases = {
      {"GBK to UTF-8", &Gbk(), TextEncoding::CodePage, false, true},
      {"GBK without a place to cut", &Gbk(), TextEncoding::CodePage, false, false},
      {"UTF-8 to GBK", &Gbk(), TextEncoding::Utf8, true, true},
      {"a code page without lead bytes", &Latin(), TextEncoding::CodePage, false, true},
      {"UTF-8 to a code page without lead bytes", &Latin(), TextEncoding::Utf8, true, true},
  };
  if (testing::HasGb18030()) {
    cases.push_back({"GB18030 to UTF-8", &Gb18030(), TextEncoding::CodePage, false, true});
    cases.push_back({"GB18030 without a place to cut", &Gb18030(), TextEncoding::CodePage, false, false});
    cases.push_back({"UTF-8 to GB18030", &Gb18030(), TextEncoding::Utf8, true, true});
  } else {
    std::printf("GB18030 left out: %s\n", testing::kNoGb18030);
  }
  std::mt19937 random(23);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int round = 0; round < 60; ++round) {
      const std::string text = RandomText(random, *c.page, c.encoding, c.cuttable);
      const std::string expected = testing::WholeConvert(*c.page, text, c.encoding, c.toPage);
      for (const unsigned jobs : {1u, 3u}) {
        for (const std::size_t piece : {std::size_t{5}, std::size_t{16}, std::size_t{64}}) {
          ASSERT_EQ(InPieces(*c.page, text, c.encoding, c.toPage, jobs, piece), expected)
              << testing::ToHex(text) << " jobs " << jobs << " piece " << piece;
        }
      }
    }
  }
}

TEST(WholeCharactersIn, CutsOnlyWhereACharacterBegins) {
  struct Case {
    const char* name;
    TextEncoding encoding;
    std::string text;
    std::size_t expected;
  };
  const std::vector<Case> cases = {
      {"UTF-8 behind a cut character", TextEncoding::Utf8, "ab\xE4\xB8", 2},
      {"UTF-8 in front of the last character", TextEncoding::Utf8, "a\xE4\xB8\xAD", 1},
      {"UTF-8 of continuation bytes only", TextEncoding::Utf8, "\x80\x80\x80\x80\x80", 0},
      // 0x41 could be the second byte of D6 41: only behind the line feed.
      {"GBK behind the last low byte", TextEncoding::CodePage, "a\n" + Hex("D6 D0 D6 41"), 2},
      {"GBK with no low byte", TextEncoding::CodePage, Hex("D6 D0 41 42"), 0},
      // The digits of a four-byte character are above 0x2F: no cut inside.
      {"GB18030 behind the last low byte", TextEncoding::CodePage, "a\n" + Hex("81 30 81 30 95 32"), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WholeCharactersIn(Gbk().LeadBytes(), c.encoding, c.text.data(), c.text.size()), c.expected);
    if (c.encoding == TextEncoding::CodePage && testing::HasGb18030()) {
      EXPECT_EQ(WholeCharactersIn(Gb18030().LeadBytes(), c.encoding, c.text.data(), c.text.size()), c.expected);
    }
  }
}

}  // namespace
}  // namespace quennow
