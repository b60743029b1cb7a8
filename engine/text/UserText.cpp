/*
 * Encodes a typed text all or nothing: EncodeUserText returns the bytes of the whole text or
 * throws, and the exception carries a message built from the field's label, the page number and
 * the character's code point.
 */
#include "UserText.h"

#include <cstdio>

namespace quennow {

std::string CharacterName(char32_t character) {
  // Four digits are a minimum, so 0xE01 gives U+0E01 and 0x1F600 gives U+1F600; even eight digits
  // need only 11 bytes with the NUL.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(character));
  return buffer;
}

bool IsInvisibleCharacter(char32_t c) {
  struct Range {
    char32_t first;
    char32_t last;
  };
  // Controls, the default-ignorable code points, and the spaces and
  // separators other than U+0020.
  static constexpr Range kInvisible[] = {
      {0x0000, 0x001F}, {0x007F, 0x00A0}, {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C},
      {0x115F, 0x1160}, {0x1680, 0x1680}, {0x17B4, 0x17B5}, {0x180B, 0x180F}, {0x2000, 0x200F},
      {0x2028, 0x202F}, {0x205F, 0x206F}, {0x3000, 0x3000}, {0x3164, 0x3164}, {0xD800, 0xDFFF},
      {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFFB}, {0x1BCA0, 0x1BCA3},
      {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
  };
  // Both ends count: U+00A0 is invisible as the end of the second range, while U+0020 falls
  // between the first two.
  for (const Range& r : kInvisible) {
    if (c >= r.first && c <= r.last) return true;
  }
  return false;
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
