#pragma once
// Turning what the user typed (search and replacement texts) into code-page bytes.

#include <string>
#include <string_view>

#include "AnsiCodePage.h"
#include "ByteText.h"
#include "Failure.h"

namespace quennow {

// Which of the two typed texts: in the window the edit box labelled
// "原字符" (Edit1) or "替换后字符" (Edit2); on the command line -f or -r.
enum class TypedField {
  TypedSearch,
  TypedReplacement,
};

// The user's text for a typed text holding a character the code page cannot
// hold, e.g. "原字符中含有代码页 936 无法表示的字符 U+0E01" (UTF-8). Both
// programs show this one wording.
std::string UnencodableTextMessage(TypedField field, char32_t character, int codePage);

// Thrown when a typed text holds a character the code page cannot hold,
// with UnencodableTextMessage as its message. Substituting "?" would search
// for (or write) a real "?", so such a text is refused before any file is
// touched.
class TextNotInCodePage : public Failure {
 public:
  TextNotInCodePage(TypedField field, char32_t character, int codePage);
  char32_t Character() const { return character_; }
  int CodePage() const { return codePage_; }

 private:
  char32_t character_;
  int codePage_;
};

// UTF-16 text (as an edit box holds it) to code-page bytes; `field` says
// which text it is, for the refusal.
ByteText EncodeUserText(const AnsiCodePage& page, std::u16string_view text, TypedField field);

// "U+4E2D" style name of a character, for messages.
std::string CharacterName(char32_t character);

// Whether a character shows nothing a reader could tell apart in a message:
// controls, format and direction marks (U+200B, U+202E...), variation
// selectors, separators and spaces other than the ASCII one. Messages name
// such characters by code point only, never print them.
bool IsInvisibleCharacter(char32_t character);

}  // namespace quennow
