// Messages turned into the locale's character set on their way to stderr.

#include "LocaleText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>

#include "TempDir.h"

namespace quennow {
namespace {

using testing::Hex;

TEST(LocaleText, CharactersCutBetweenWritesWaitForTheirOtherBytes) {
  std::stringbuf target;
  {
    CharsetStreamBuf buffer(&target, "GBK");
    std::ostream err(&buffer);
    const std::string text = "中😀\xFF.";
    for (const char c : text) err << c << std::flush;  // every byte written and flushed on its own
  }
  EXPECT_EQ(target.str(), Hex("D6 D0") + "\\xF0\\x9F\\x98\\x80\\xFF.");
}

}  // namespace
}  // namespace quennow
