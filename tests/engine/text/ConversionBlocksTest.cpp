// The vector forms of the conversion loops against the scalar form: the same
// bytes, the same bytes taken from each piece, and the same refusal, for
// texts that put every kind of character at every offset of a block.

#include "ConversionBlocks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "AnsiConversion.h"
#include "CodePages.h"
#include "StreamedConversion.h"
#include "PieceCuts.h"
#include "TempDir.h"

namespace quennow {
namespace {

using testing::Gbk;
using testing::Hex;
using testing::Latin;

// One piece function's answer: the bytes taken, then the result, or the refusal.
std::string PieceResult(const AnsiCodePage& page, const std::string& text, bool toPage, bool last, VectorForm form) {
  ByteText out = "left over";
  try {
    const std::size_t taken = toPage ? Utf8PieceToAnsi(page, text.data(), text.size(), last, {}, out, form)
                                     : AnsiPieceToUtf8(page, text.data(), text.size(), last, {}, out, form);
    return std::to_string(taken) + ": " + out;
  } catch (const ConversionRefused& refused) {
    return std::string("refused: ") + refused.what();
  }
}

std::string StreamedResult(const AnsiCodePage& page, const std::string& text, bool toPage, VectorForm form,
                           std::mt19937& random) {
  StreamedConversion conversion(page, toPage ? TextEncoding::Utf8 : TextEncoding::CodePage, toPage, form);
  return testing::FeedInPieces(conversion, text, [&](std::size_t) { return random() % 90; });
}

// Characters the vector loops take (in runs long enough for whole blocks),
// and the ones they must leave to the scalar code: other forms, bytes that
// are no character, characters the page lacks, a text ending inside one.
struct Insert {
  const char* what;
  std::string bytes;
};

const std::string kGbkRun = Hex("D6 D0 CE C4 B5 C4 CE C4 D7 D6 A3 AC B0 A1 F7 FE");  // kUtf8Run
const std::vector<Insert> kGbkInserts = {
    {"ASCII", "a"},
    {"line feed", "\n"},
    {"pair", Hex("D6 D0")},
    {"pair with an ASCII second byte", Hex("81 40")},
    {"pair giving a two-byte form", Hex("A1 A4")},
    {"single byte 80", Hex("80")},
    {"byte FF", Hex("FF")},
    {"lead byte and a byte that is no second byte", Hex("81 30")},
    {"lead byte and a line feed", Hex("B0 0A")},
    {"pair from the symbol rows", Hex("A2 A1")},
    {"lead byte before a lead byte", Hex("81 81 81")},
};

const std::string kUtf8Run = "中文的文字，啊齄";  // kGbkRun: the first and the last pair of the page
const std::vector<Insert> kUtf8Inserts = {
    {"ASCII", "a"},
    {"line feed", "\n"},
    {"three-byte form", "中"},
    {"two-byte form", "\xC2\xB7"},
    {"form of a one-byte character of the page", "\xE2\x82\xAC"},
    {"overlong form", "\xE0\x81\x81"},
    {"surrogate pair", "\xED\xA0\xBD\xED\xB8\x80"},
    {"surrogate half", "\xED\xA0\xBD" "a"},
    {"character the page lacks", "\xE0\xB8\x81"},
    {"four-byte form", "\xF0\x9F\x98\x80"},
    {"continuation byte", "\x80"},
    {"cut form", "\xE4\xB8" "a"},
    {"bad second continuation", "\xE4\xB8\x41"},
    {"F8", "\xF8\x80\x80"},
};

class ConversionBlocks : public ::testing::TestWithParam<VectorForm> {
 protected:
  void SetUp() override {
    if (!VectorFormSupported(GetParam())) GTEST_SKIP() << "this processor lacks the instructions of this form";
  }

  // The form's answers equal the scalar form's, for the text whole, as a
  // piece with more to come, and cut into random pieces.
  void ExpectSameAsScalar(const AnsiCodePage& page, const std::string& text, bool toPage, const char* what,
                          std::mt19937& random) {
    SCOPED_TRACE(std::string(what) + " in " + testing::ToHex(text));
    for (const bool last : {true, false}) {
      ASSERT_EQ(PieceResult(page, text, toPage, last, GetParam()),
                PieceResult(page, text, toPage, last, VectorForm::Scalar))
          << (last ? "whole" : "with more to come");
    }
    const std::uint32_t seed = random();
    std::mt19937 cuts(seed);
    std::mt19937 sameCuts(seed);
    ASSERT_EQ(StreamedResult(page, text, toPage, GetParam(), cuts),
              StreamedResult(page, text, toPage, VectorForm::Scalar, sameCuts));
  }

  // Each insert at every offset of two blocks and more, in runs of what the
  // loops take, with the runs starting at even and at odd offsets.
  void EveryInsertEverywhere(const AnsiCodePage& page, const std::string& run, const std::vector<Insert>& inserts,
                             bool toPage) {
    std::mt19937 random(7);
    const std::string body = run + run + run + run + run + run;
    for (const Insert& insert : inserts) {
      for (const std::string prefix : {"", "a", "ab"}) {
        for (std::size_t at = 0; at <= 80; ++at) {
          std::string text = prefix + body;
          // A cut inside a character of the run is the insert's neighbour too.
          text.insert(std::min(at, text.size()), insert.bytes);
          ExpectSameAsScalar(page, text, toPage, insert.what, random);
          // The text ending at every byte around the insert.
          for (std::size_t end = at; end < at + insert.bytes.size() + 3 && end < text.size(); ++end) {
            ExpectSameAsScalar(page, text.substr(0, end), toPage, insert.what, random);
          }
        }
      }
    }
  }
};

TEST_P(ConversionBlocks, GbkToUtf8EveryInsertAtEveryOffset) { EveryInsertEverywhere(Gbk(), kGbkRun, kGbkInserts, false); }

TEST_P(ConversionBlocks, Utf8ToGbkEveryInsertAtEveryOffset) { EveryInsertEverywhere(Gbk(), kUtf8Run, kUtf8Inserts, true); }

// Long random mixes of everything above, in both directions and on a page
// without lead bytes too (where the loops must not be used for pairs).
TEST_P(ConversionBlocks, RandomMixesAgreeWithScalar) {
  std::mt19937 random(11);
  for (int round = 0; round < 600; ++round) {
    const bool toPage = round % 2 == 1;
    const auto& inserts = toPage ? kUtf8Inserts : kGbkInserts;
    const std::string& run = toPage ? kUtf8Run : kGbkRun;
    // Mostly what converts, so that the comparison reaches far into the text.
    const bool clean = round % 3 != 0;
    std::string text;
    const std::size_t count = random() % 200;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t pick = random() % 8;
      if (pick < 4) {
        text += run.substr(0, (random() % (run.size() / 2)) * 2);
      } else {
        const std::size_t kinds = clean ? 4 : inserts.size();
        text += inserts[random() % kinds].bytes;
      }
    }
    for (const AnsiCodePage* page : {&Gbk(), &Latin()}) ExpectSameAsScalar(*page, text, toPage, "mix", random);
  }
}

// Long texts of what the loops take, with the rarer characters between
// runs, convert to the expected bytes both ways.
TEST_P(ConversionBlocks, LongTextsConvertBothWays) {
  std::string gbk;
  std::string utf8;
  while (gbk.size() < 100000) {
    gbk += kGbkRun + "ab " + kGbkRun + Hex("A1 A4 80") + "\n";
    utf8 += kUtf8Run + "ab " + kUtf8Run + "\xC2\xB7\xE2\x82\xAC\n";
  }
  ByteText out;
  EXPECT_EQ(AnsiPieceToUtf8(Gbk(), gbk.data(), gbk.size(), true, {}, out, GetParam()), gbk.size());
  EXPECT_TRUE(out == utf8);
  EXPECT_EQ(Utf8PieceToAnsi(Gbk(), utf8.data(), utf8.size(), true, {}, out, GetParam()), utf8.size());
  EXPECT_TRUE(out == gbk);
}

INSTANTIATE_TEST_SUITE_P(Forms, ConversionBlocks, ::testing::Values(VectorForm::Sse2, VectorForm::Avx2),
                         [](const ::testing::TestParamInfo<VectorForm>& info) {
                           return info.param == VectorForm::Sse2 ? std::string("Sse2") : std::string("Avx2");
                         });

}  // namespace
}  // namespace quennow
