#pragma once
// What tells one file from another however it is named: through a link,
// with ".." in it, or (on Windows) in other letter case or in its short
// 8.3 form.

#include <optional>
#include <string>

namespace quennow {

// Device and inode number on POSIX, volume serial number and file index on
// Windows, as one text. Nothing when the file cannot be looked at (it is
// missing, or a folder above it may not be searched).
std::optional<std::string> FileIdentityOf(const std::string& path);

}  // namespace quennow
