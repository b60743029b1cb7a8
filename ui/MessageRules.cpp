/*
 * Decides from a message's last bytes whether the error box needs to add a stop.
 */
#include "MessageRules.h"

namespace quennow {

std::string ErrorBoxText(std::string_view message) {
  std::string text(message);
  if (text.ends_with("。")) return text;
  // The cast matters where char is signed: bytes from 0x80 up would compare as negative.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
  return text;
}

}  // namespace quennow
