#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Failure.h"

namespace quennow::testing {

// Expects `action` to throw Failure with exactly `message`.
template <typename Action>
void ExpectFailure(Action action, const std::string& message) {
  try {
    action();
    ADD_FAILURE() << "no failure; expected: " << message;
  } catch (const Failure& e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
}

}  // namespace quennow::testing
