#pragma once
// Turning what the user typed (search and replacement texts) into code-page bytes.

#include <string>
#include <string_view>

#include "AnsiCodePage.h"
#include "ByteText.h"

namespace quennow {

// Thrown when a typed text holds a character the code page cannot hold.
// Substituting "?" would search for (or write) a real "?", so such a text is
// refused before any file is touched.
class TextNotInCodePage : public std::runtime_error {
 public:
  TextNotInCodePage(char32_t character, int codePage);
  char32_t Character() const { return character_; }
  int CodePage() const { return codePage_; }

 private:
  char32_t character_;
  int codePage_;
};

// UTF-16 text (as an edit box holds it) to code-page bytes.
ByteText EncodeUserText(const AnsiCodePage& page, std::u16string_view text);

// "U+4E2D" style name of a character, for messages.
std::string CharacterName(char32_t character);

}  // namespace quennow
