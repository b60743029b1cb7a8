#pragma once
// Telling a file that is not text from its first bytes: the signature of a
// common binary format, or a NUL byte where text has none.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "SystemCalls.h"

namespace quennow {

// How many bytes from a file's start are looked at.
inline constexpr std::size_t kBinaryProbe = 8192;

// The name of the binary format whose signature `head` (a file's first
// bytes, up to kBinaryProbe of them) begins with: "PDF", "PNG", "JPEG",
// "GIF", "ELF", "PE" (a Windows program), "SQLite", "gzip", "xz", "bzip2",
// "7z", and for ZIP files "ZIP", or the kind of document built on it
// ("Office Open XML", "OpenDocument", "EPUB"). Nothing for anything else.
std::optional<std::string> BinaryFormatOf(std::string_view head);

// Whether `head` holds a NUL byte. A UTF-16 file (FF FE) is text full of
// them: never.
bool HasNulInHead(std::string_view head);

// What makes the file at `path` no text for a folder run: its binary
// format (BinaryFormatOf its first bytes), or "NUL bytes" (HasNulInHead).
// Nothing for text, and for a file that cannot be read: its run says why.
std::optional<std::string> NotTextInFolder(const std::string& path, SystemCalls& sys = SystemCalls::Real());

}  // namespace quennow
