/*
 * Guards the text length limit by throwing before an oversized length is used.
 */
#include "ByteText.h"

#include "Failure.h"

namespace quennow {

void CheckTextLength(std::size_t n) {
  // Exactly 2147483647 passes; 2147483648 throws.
  if (n > kMaxTextLength) {
    throw Failure("Text too long: " + std::to_string(n) +
                  " bytes, more than the 2147483647 a text can hold");
  }
}

}  // namespace quennow
