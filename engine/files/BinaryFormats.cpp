#include "BinaryFormats.h"

#include <fcntl.h>

#include <cstdint>

#include "FileDescriptor.h"
#include "TextFile.h"
#ifdef _WIN32
#include "PosixOnWindows.h"
#endif

namespace quennow {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix, std::size_t at = 0) {
  return text.size() >= at + prefix.size() && text.compare(at, prefix.size(), prefix) == 0;
}

// A ZIP file's first entry names what is built on it: an OpenDocument or
// EPUB file stores its "mimetype" first, an Office Open XML file
// "[Content_Types].xml" (or "_rels/") near the start.
std::string ZipKind(std::string_view head) {
  constexpr std::size_t kFirstName = 30;  // behind the local file header
  if (StartsWith(head, "mimetypeapplication/epub+zip", kFirstName)) return "EPUB";
  if (StartsWith(head, "mimetypeapplication/vnd.oasis.opendocument", kFirstName)) return "OpenDocument";
  if (head.find("[Content_Types].xml") != std::string_view::npos) return "Office Open XML";
  return "ZIP";
}

// "MZ" alone begins text too ("MZone"): a Windows program's header points
// at its "PE\0\0" signature.
bool IsWindowsProgram(std::string_view head) {
  if (!StartsWith(head, "MZ") || head.size() < 0x40) return false;
  const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(head[i])); };
  const std::uint32_t at = byte(0x3C) | byte(0x3D) << 8 | byte(0x3E) << 16 | byte(0x3F) << 24;
  return at < head.size() && StartsWith(head, std::string_view("PE\0\0", 4), at);
}

}  // namespace

std::optional<std::string> BinaryFormatOf(std::string_view head) {
  using namespace std::string_view_literals;
  if (StartsWith(head, "%PDF-")) return "PDF";
  if (StartsWith(head, "\x89PNG\r\n\x1A\n")) return "PNG";
  if (StartsWith(head, "\xFF\xD8\xFF")) return "JPEG";
  if (StartsWith(head, "GIF87a") || StartsWith(head, "GIF89a")) return "GIF";
  if (StartsWith(head, "\x7F" "ELF")) return "ELF";
  if (IsWindowsProgram(head)) return "PE";
  if (StartsWith(head, "SQLite format 3\0"sv)) return "SQLite";
  if (StartsWith(head, "\x1F\x8B\x08")) return "gzip";
  if (StartsWith(head, "\xFD" "7zXZ\0"sv)) return "xz";
  // "BZh9" could begin a line of text; the first block's magic cannot.
  if (StartsWith(head, "BZh") && head.size() >= 10 && head[3] >= '1' && head[3] <= '9' &&
      StartsWith(head, "\x31\x41\x59\x26\x53\x59", 4)) {
    return "bzip2";
  }
  if (StartsWith(head, "7z\xBC\xAF\x27\x1C")) return "7z";
  if (StartsWith(head, "PK\x03\x04") || StartsWith(head, "PK\x05\x06")) return ZipKind(head);
  return std::nullopt;
}

bool HasNulInHead(std::string_view head) {
  if (StartsWith(head, "\xFF\xFE")) return false;
  return head.find('\0') != std::string_view::npos;
}

std::optional<std::string> NotTextInFolder(const std::string& path, SystemCalls& sys) {
  const FileDescriptor file(sys, sys.Open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0));
  if (file.Get() < 0) return std::nullopt;
  std::string head(kBinaryProbe, '\0');
  try {
    head.resize(ReadFileAt(sys, file.Get(), head.data(), head.size(), 0));
  } catch (...) {
    return std::nullopt;
  }
  if (auto format = BinaryFormatOf(head)) return format;
  if (HasNulInHead(head)) return "NUL bytes";
  return std::nullopt;
}

}  // namespace quennow
