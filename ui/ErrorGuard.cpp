#include "ErrorGuard.h"

#include <cstdio>
#include <exception>
#include <string>

#include "FailureText.h"
#include "MessageRules.h"

namespace quennow {

void ShowCurrentFailure(UserDialogs& dialogs) noexcept {
  // The engine makes the text, so that the command line reports the same
  // failure in the same words; it never throws.
  const std::string message = UserMessageOf(std::current_exception());
  try {
    dialogs.Error(ErrorBoxText(message));
  } catch (...) {
    // Showing the box failed too (most likely memory ran out again); the
    // message must not be lost silently, and nothing may leave this handler.
    std::fprintf(stderr, "quennow: %s\n", message.c_str());
  }
}

}  // namespace quennow
