#pragma once
// The texts of file failures, as the user sees them.

#include <exception>
#include <string>

#include "SystemCalls.h"

namespace quennow {

// The path made absolute against the current directory, naming what the
// system really tried: ".." parts are kept (the system resolves them through
// the folders it reaches, not by text); only repeated slashes and "." parts
// followed by another part are folded. An empty path stays empty.
std::string FullPath(const std::string& path, SystemCalls& sys);

// The system's description of an error number in the user's language, as
// UTF-8 whatever the locale's encoding, with trailing blanks, control
// characters and full stops removed.
std::string ErrorReason(int errorNumber);

// "Cannot open file "<full path>". <reason>"
std::string CannotOpenText(const std::string& path, int errorNumber, SystemCalls& sys);
std::string CannotOpenText(const std::string& path, const std::string& reason, SystemCalls& sys);
// "Cannot create file "<full path>". <reason>"
std::string CannotCreateText(const std::string& path, int errorNumber, SystemCalls& sys);
std::string CannotCreateText(const std::string& path, const std::string& reason, SystemCalls& sys);

// "Stream write error "<full path>". <reason>": writing the file's new
// content failed (a full disk, a size limit, an I/O error).
std::string StreamWriteText(const std::string& path, int errorNumber, SystemCalls& sys);
// "Stream read error "<full path>". <reason>": reading the file failed, or
// (errorNumber 0) it ended before the size it had when it was opened.
std::string StreamReadText(const std::string& path, int errorNumber, SystemCalls& sys);

// The text the user is shown for a caught failure, the same in the window's
// error box and on the command line: the message of an engine Failure or any
// other standard exception, "Out of memory" when memory ran out (also while
// copying a message), "Unknown failure" for anything else.
std::string UserMessageOf(std::exception_ptr failure) noexcept;

}  // namespace quennow
