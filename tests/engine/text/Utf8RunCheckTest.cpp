#include "Utf8RunCheck.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "TempDir.h"

namespace quennow {
namespace {

using testing::Hex;

// Where the check finds UTF-8 in `text` fed in pieces of `piece` bytes;
// nothing where it finds none.
std::optional<std::size_t> FoundIn(const std::string& text, std::size_t piece) {
  Utf8RunCheck check;
  for (std::size_t at = 0; at < text.size(); at += piece) check.Feed(text.data() + at, std::min(piece, text.size() - at));
  check.Finish();
  if (!check.Found()) return std::nullopt;
  return check.FoundAt();
}

TEST(Utf8RunCheck, FindsRunsOfUtf8CjkWhereverThePiecesAreCut) {
  const std::string pad(61, 'a');  // puts the run across the first 64-byte block's end
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::size_t> at;  // of the fourth form
  };
  const Case cases[] = {
      {"four characters", "这是注释", 9},
      {"ASCII between them", "# 这是UTF-8注释\n", 16},
      {"other UTF-8 between them", "这，是，注，释", 18},
      {"across a block's end", pad + "这是注释", 61 + 9},
      {"continuation bytes in the next block", std::string(62, 'a') + "这是注释", 62 + 9},
      {"three are not enough", "# 这是注\n", std::nullopt},
      {"a GBK character between", "这是" + Hex("D6 D0") + "注释", std::nullopt},
      {"a continuation byte too many", "这是" + Hex("E6 B3 A8 88") + "释啊", std::nullopt},
      {"a form cut by the end", "这是注" + Hex("E9 87"), std::nullopt},
      {"a form cut by a line's end", "这是注" + Hex("E9 87") + "\n释", std::nullopt},
      {"GBK prose", Hex("D5 E2 CA C7 D2 BB D0 D0 D6 D0 CE C4 CB B5 C3 F7 A3 AC D3 C3 D3 DA B2 E2 CA D4"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{63}, std::size_t{64},
                                    std::size_t{65}, c.text.size() + 1}) {
      SCOPED_TRACE(piece);
      EXPECT_EQ(FoundIn(c.text, piece), c.at);
    }
  }
}

}  // namespace
}  // namespace quennow
