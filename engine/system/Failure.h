#pragma once
// The one exception type the engine raises for a failed step. Its message is
// what the user sees (the window appends a "." where the message rules say so).

#include <stdexcept>
#include <string>

namespace quennow {

class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quennow
