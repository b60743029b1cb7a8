#pragma once
// The window's one top-level error handler. Every event handler runs through
// RunGuarded, so a failure never leaves a handler into the toolkit: it is
// shown in the error box and the window goes on as before.

#include <utility>

#include "UserDialogs.h"

namespace quennow {

// Shows the exception being handled in the error box. Call only inside a
// catch block. Never throws: should even the box fail, the message goes to
// stderr.
void ShowCurrentFailure(UserDialogs& dialogs) noexcept;

template <class Handler>
void RunGuarded(UserDialogs& dialogs, Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (...) {
    ShowCurrentFailure(dialogs);
  }
}

}  // namespace quennow
