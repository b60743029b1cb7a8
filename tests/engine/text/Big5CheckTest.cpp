#include "Big5Check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TempDir.h"

namespace quennow {
namespace {

using testing::Hex;

// Real sentences in Big5 and in GBK, fed whole and in pieces of every size
// up to 9 bytes.
TEST(Big5Check, TellsBig5FromGbkByWhatGbkMakesOfIt) {
  struct Case {
    const char* name;
    std::string text;
    bool big5;
  };
  // 在對話方塊編輯器中變更控制項的屬性。 / 檔案已儲存，是否要關閉視窗？
  const std::string dialog = Hex("a6 62 b9 ef b8 dc a4 e8 b6 f4 bd 73 bf e8 be b9 a4 a4 c5 dc a7 f3 b1 b1 a8 ee b6 b5 aa ba c4 dd a9 ca a1 43");
  const std::string saved = Hex("c0 c9 ae d7 a4 77 c0 78 a6 73 a1 41 ac 4f a7 5f ad 6e c3 f6 b3 ac b5 f8 b5 a1 a1 48");
  const std::vector<Case> cases = {
      {"Big5 sentence", dialog, true},
      {"Big5 sentence with punctuation", "Note: " + saved + "\r\n", true},
      {"Big5 file", dialog + "\n" + saved + "\n" + std::string(300, 'a') + dialog, true},
      // The same traditional characters in GBK: 檔 is 99 6E, no Big5.
      {"traditional GBK", Hex("99 6e b0 b8 d2 d1 83 a6 b4 e6 a3 ac ca c7 b7 f1 d2 aa ea 50 e9 5d d2 95 b4 b0 a3 bf"), false},
      // 这是一个测试文件，请勿删除。: well-formed Big5 too, but plain GBK.
      {"simplified GBK", Hex("d5 e2 ca c7 d2 bb b8 f6 b2 e2 ca d4 ce c4 bc fe a3 ac c7 eb ce f0 c9 be b3 fd a1 a3"), false},
      // 角度 α、β、γ 和 δ: Greek letters are GBK text's own.
      {"GBK with Greek letters", Hex("bd c7 b6 c8 20 a6 c1 a1 a2 a6 c2 a1 a2 a6 c3 20 ba cd 20 a6 c4"), false},
      // 是 alone: GBK reads 琌, a real character; nothing tells.
      {"one Big5 character", Hex("ac 4f"), false},
      {"UTF-8", "在對話方塊編輯器中變更控制項的屬性", false},
      {"ASCII", "plain text", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t piece = 1; piece <= 10; ++piece) {
      Big5Check check;
      const std::size_t size = piece == 10 ? c.text.size() : piece;
      for (std::size_t at = 0; at < c.text.size() && !check.Decided(); at += size) {
        check.Feed(c.text.data() + at, std::min(size, c.text.size() - at));
      }
      EXPECT_EQ(check.ReadsAsBig5(), c.big5) << "pieces of " << size;
    }
  }
}

}  // namespace
}  // namespace quennow
