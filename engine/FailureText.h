#pragma once
// The texts of file failures, as the user sees them.

#include <string>

#include "SystemCalls.h"

namespace quennow {

// The path made absolute against the current directory and normalised
// lexically: "." and ".." parts resolved, repeated slashes folded, symlinks
// not followed. An empty path stays empty.
std::string FullPath(const std::string& path, SystemCalls& sys);

// The system's description of an error number in the user's language, with
// trailing blanks, control characters and full stops removed.
std::string ErrorReason(int errorNumber);

// "Cannot open file "<full path>". <reason>"
std::string CannotOpenText(const std::string& path, int errorNumber, SystemCalls& sys);
std::string CannotOpenText(const std::string& path, const std::string& reason, SystemCalls& sys);
// "Cannot create file "<full path>". <reason>"
std::string CannotCreateText(const std::string& path, int errorNumber, SystemCalls& sys);

}  // namespace quennow
