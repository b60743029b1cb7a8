#include "MessageRules.h"

#include "UserText.h"

namespace quennow {

std::string ErrorBoxText(std::string_view message) {
  std::string text(message);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
  return text;
}

std::string UnencodableTextMessage(TypedField field, char32_t character, int codePage) {
  const char* label = field == TypedField::TypedSearch ? "原字符" : "替换后字符";
  return std::string(label) + "中含有代码页 " + std::to_string(codePage) + " 无法表示的字符 " +
         CharacterName(character);
}

}  // namespace quennow
