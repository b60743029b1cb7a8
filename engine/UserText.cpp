/*
 * Turns typed search and replacement texts into code-page bytes, or throws an exception whose
 * message names the field, the page and the first obstacle as the page's encoder reports it.
 */
#include "UserText.h"

#include <cstdio>

namespace quennow {

std::string CharacterName(char32_t character) {
  char buffer[16];
  // Four digits are a minimum: U+0041 is padded, U+1F600 prints five. Even eight digits fit the
  // buffer.
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(character));
  return buffer;
}

std::string UnencodableTextMessage(TypedField field, char32_t character, int codePage) {
  const char* label = field == TypedField::TypedSearch ? "原字符" : "替换后字符";
  return std::string(label) + "中含有代码页 " + std::to_string(codePage) + " 无法表示的字符 " +
         CharacterName(character);
}

TextNotInCodePage::TextNotInCodePage(TypedField field, char32_t character, int codePage)
    : Failure(UnencodableTextMessage(field, character, codePage)), character_(character), codePage_(codePage) {}

ByteText EncodeUserText(const AnsiCodePage& page, std::u16string_view text, TypedField field) {
  ByteText bytes;
  char32_t missing = 0;
  if (!page.EncodeExactly(text, bytes, missing)) throw TextNotInCodePage(field, missing, page.Number());
  return bytes;
}

}  // namespace quennow
