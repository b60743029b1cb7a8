#include "UserText.h"

#include <cstdio>

namespace quennow {

std::string CharacterName(char32_t character) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(character));
  return buffer;
}

TextNotInCodePage::TextNotInCodePage(char32_t character, int codePage)
    : std::runtime_error("The character " + CharacterName(character) + " cannot be written in code page " +
                         std::to_string(codePage)),
      character_(character),
      codePage_(codePage) {}

ByteText EncodeUserText(const AnsiCodePage& page, std::u16string_view text) {
  ByteText bytes;
  char32_t missing = 0;
  if (!page.EncodeExactly(text, bytes, missing)) throw TextNotInCodePage(missing, page.Number());
  return bytes;
}

}  // namespace quennow
