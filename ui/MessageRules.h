#pragma once
// How failure messages are worded for the error box.

#include <string>
#include <string_view>

namespace quennow {

// The error box's text for a failure message: the message with "." appended
// when it is not empty and its last byte is above "." (0x2E) in byte order.
// Every byte of a multi-byte character is 0x80 or more, so a message ending
// in a Chinese character gets the stop too, while one that already ends in
// ".", a blank, a quote, "," or "-" is left alone. A message that already
// ends in the Chinese full stop "。" (as the system's reasons on Chinese
// Windows do) gets none either: "找不到文件。." would show two stops.
std::string ErrorBoxText(std::string_view message);

}  // namespace quennow
