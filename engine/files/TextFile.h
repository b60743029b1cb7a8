#pragma once
// Reading a text file with its byte-order mark, and writing one back.

#include <optional>
#include <utility>
#include <string>

#include "AnsiCodePage.h"
#include "ByteText.h"
#include "ConversionRefusal.h"
#include "FileDescriptor.h"
#include "SystemCalls.h"

namespace quennow {

// Who owns a file and its permission bits, so that the file written in its
// place can keep them.
struct FileOwnership {
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
};

struct TextFileContent {
  MarkKind mark = MarkKind::MarkNone;
  ByteText text;  // everything after the mark, byte for byte
  FileOwnership ownership;
};

// A file opened for reading its text, its mark read and the rest not yet.
struct OpenedTextFile {
  explicit OpenedTextFile(FileDescriptor&& opened) : file(std::move(opened)) {}
  FileDescriptor file;
  MarkKind mark = MarkKind::MarkNone;
  FileOwnership ownership;
  off_t textStart = 0;  // where the text starts, behind the mark
  off_t size = 0;       // the size when the file was opened: the text ends there
  long long modified = 0;  // its modification time then (ModificationOf)
  struct stat own {};      // the path's own entry (a link itself, not its target)
  bool held = false;    // the whole file, from its first byte, is in the caller's buffer
};

// A file's modification time in nanoseconds where the system keeps them:
// a change since the file was opened shows in it.
long long ModificationOf(const struct stat& st);

class FileSite;

// Opens the file and reads its mark, as ReadTextFile does (and fails as it
// does), without reading the text; a file of any size opens. With `hold`, a
// file no larger than hold->capacity() is read whole into it at once (its
// first `size` bytes; it grows to hold them), and `held` is set: the many
// small files of a batch then cost one read each. A file that turns out
// shorter is "Stream read error".
OpenedTextFile OpenTextFile(const std::string& path, SystemCalls& sys = SystemCalls::Real(),
                            ByteText* hold = nullptr);
// The same, for the file of a site opened already. The name is opened
// without following a link and the file is checked by its own descriptor,
// so a file swapped for a link meanwhile is never what is read. A link at
// the path is followed on purpose, and only when what was opened has the
// link's owner, or the link is the running user's own: a privileged run
// never copies a file into the folder of a user who could not read it
// (EACCES). A link swapped meanwhile refuses the file.
// With `gb18030Mark`, a file that begins 84 31 95 33 (U+FEFF in GB18030) has
// MarkGb18030 (4 bytes dropped), as EF BB BF is the UTF-8 mark.
OpenedTextFile OpenTextFile(const FileSite& site, SystemCalls& sys, ByteText* hold, bool gb18030Mark = false);

// Reads up to `count` bytes at `offset`; fewer only at the end of the file
// or on an error.
std::size_t ReadFileAt(SystemCalls& sys, int fd, char* buffer, std::size_t count, off_t offset);

// Reads the whole file. FF FE gives MarkUtf16Le (2 bytes dropped); EF BB BF
// gives MarkUtf8 (3 bytes dropped); anything else MarkNone, except FE FF
// (UTF-16BE), which is refused. Only regular files open: a folder, FIFO, socket or device
// fails like a missing file, and never blocks. Throws Failure with
// "Cannot open file ...", "Stream read error", or a refusal for files of
// 2 GiB or more (before anything is allocated).
TextFileContent ReadTextFile(const std::string& path, SystemCalls& sys = SystemCalls::Real());

// The bytes to store for a file's text under an export format:
//   ExportGbk on UTF-8 or UTF-16 text -> the code page;
//   ExportUtf8 on code-page or UTF-16 text -> UTF-8;
//   everything else unchanged: no conversion, and nothing checked.
// Only UTF-16 text kept as it is gets a mark (FF FE); nothing else ever does.
// A conversion carries every character exactly or fails: a character the
// target lacks, bytes that are no character, malformed UTF-8 or a surrogate
// half without its partner throw Failure naming `path`, what could not be
// carried and its line and column. The text is taken by value so that an
// unchanged text is handed on, not copied.
ByteText ExportText(const AnsiCodePage& page, const std::string& path, ByteText text, TextEncoding encoding,
                    ExportFormat format, SystemCalls& sys = SystemCalls::Real());

// "Cannot convert file "<full path>" to code page 936: <what>" (or "to
// UTF-8"), for a refused conversion; with `readsAsGb18030` (ReadsAsGb18030)
// followed by "; it reads as GB18030: use --codepage 54936".
std::string CannotConvertText(const AnsiCodePage& page, const std::string& path, bool toPage,
                              const std::string& what, SystemCalls& sys = SystemCalls::Real(),
                              bool readsAsGb18030 = false);

// Whether a refusal to convert text of `page` in `encoding` (toPage: to the
// page) can be one of a GB18030 file read as GBK: code-page text under 936
// going to UTF-8.
bool MayBeGb18030(const AnsiCodePage& page, TextEncoding encoding, bool toPage);

// The message for a file without a mark that reads as UTF-16
// (UnmarkedTextCheck::Utf16WithoutMark).
std::string Utf16WithoutMarkText(const std::string& path, bool bigEndian, SystemCalls& sys);

// The message for a file that reads as Big5, not GBK (Big5Check).
std::string Big5Text(const std::string& path, SystemCalls& sys);

// The message for a file that holds text in two encodings: code-page text
// from line `codePageLine` on (its first bad UTF-8 bytes), and UTF-8 from line
// `utf8Line` on (Utf8RunCheck), named in the file's order.
std::string TwoEncodingsText(const std::string& path, std::size_t codePageLine, std::size_t utf8Line,
                             SystemCalls& sys = SystemCalls::Real());

// "Cannot read file "<full path>": it is UTF-8 damaged at 2 places, the first:
// bytes E4 B8 at line 3, column 5 are no UTF-8 character; the rest of it
// reads as UTF-8", for a
// file refused as damaged UTF-8 (UnmarkedTextCheck::Damaged); with
// `orCodePage`, for one that reads as code-page text just as well
// (UnmarkedTextCheck::Ambiguous), the two readings and what to do.
std::string DamagedUtf8Text(const std::string& path, const std::string& bytes, TextPosition at, std::size_t places,
                            SystemCalls& sys = SystemCalls::Real(), bool orCodePage = false);

// Makes `bytes` the whole content of the file at `path`, written into a new
// file beside it (StagedFile) that then replaces the path, so a failed write
// leaves what was there. With `keep`, the file gets those permission bits,
// and that owner and group where the process may set them. Throws Failure
// with "Cannot create file ..." or "Stream write error" (a short or failed
// write, or a failed close: a shortfall is never reported as success).
void WriteWholeFile(const std::string& path, const ByteText& bytes, const std::optional<FileOwnership>& keep,
                    SystemCalls& sys = SystemCalls::Real());

// ExportText, then WriteWholeFile.
void WriteTextFile(const AnsiCodePage& page, const std::string& path, const ByteText& text, TextEncoding encoding,
                   ExportFormat format, SystemCalls& sys = SystemCalls::Real());

}  // namespace quennow
