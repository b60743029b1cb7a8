#pragma once
// How failure messages are worded for the error box.

#include <string>
#include <string_view>

namespace quennow {

// The error box's text for a failure message: the message with "." appended
// when it is not empty and its last byte is above "." (0x2E) in byte order.
// Every byte of a multi-byte character is 0x80 or more, so a message ending
// in a Chinese character gets the stop too, while one that already ends in
// ".", a blank, a quote, "," or "-" is left alone.
std::string ErrorBoxText(std::string_view message);

// Which edit box a typed text came from, for the refusal message below.
enum class TypedField {
  TypedSearch,       // Edit1, "原字符"
  TypedReplacement,  // Edit2, "替换后字符"
};

// The refusal shown when a typed text holds a character the code page cannot
// hold, e.g. "原字符中含有代码页 936 无法表示的字符 U+0E01" (UTF-8).
std::string UnencodableTextMessage(TypedField field, char32_t character, int codePage);

}  // namespace quennow
