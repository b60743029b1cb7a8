#include "ErrorGuard.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "MessageRules.h"

namespace quennow {
namespace {

// Fixed texts, so that reporting them needs no allocation of its own.
constexpr const char* kOutOfMemory = "Out of memory";
constexpr const char* kUnknownFailure = "Unknown failure";

}  // namespace

void ShowCurrentFailure(UserDialogs& dialogs) noexcept {
  const char* message = kUnknownFailure;
  try {
    throw;
  } catch (const std::bad_alloc&) {
    message = kOutOfMemory;
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
  }
  try {
    dialogs.Error(QString::fromStdString(ErrorBoxText(message)));
  } catch (...) {
    // Showing the box failed too (most likely memory ran out again); the
    // message must not be lost silently, and nothing may leave this handler.
    std::fprintf(stderr, "quennow: %s\n", message);
  }
}

}  // namespace quennow
