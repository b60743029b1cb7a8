#include "TextFile.h"

#include <fcntl.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstring>

#include "AnsiConversion.h"
#include "ConversionRefusal.h"
#include "FileDescriptor.h"
#include "Utf16Text.h"
#include "FailureText.h"
#include "FileSite.h"
#include "StagedFile.h"
#include "Failure.h"

namespace quennow {
namespace {

constexpr const char* kUnfinishedRename =
    "An unfinished rename left an empty placeholder here; quennow-cli --restore puts the original back";

// A text's length is a signed 32-bit count: a larger file fails whole,
// before anything is allocated, and is never read shortened.
void RefuseTooLarge(const std::string& path, off_t size, SystemCalls& sys) {
  if (size > static_cast<off_t>(kMaxTextLength)) {
    throw Failure("Cannot read file \"" + FullPath(path, sys) + "\". Files of 2 GiB or more are not supported");
  }
}


// O_NONBLOCK: opening a FIFO must not wait for a writer.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// A link's name changed (another link, or no link) while it was followed.
[[noreturn]] void RefuseChangedLink(const FileSite& site, SystemCalls& sys) {
  throw Failure(CannotOpenText(site.Path(), "The link changed while it was opened", sys));
}

// The path was a link when it was opened without following one: notes the
// link itself in `opened.own` and opens what it leads to. A name that is no
// link by now was swapped meanwhile and is refused rather than guessed at.
void OpenThroughLink(const FileSite& site, SystemCalls& sys, OpenedTextFile& opened) {
  if (sys.Fstatat(site.Folder(), site.Leaf().c_str(), &opened.own) != 0) {
    throw Failure(CannotOpenText(site.Path(), errno, sys));
  }
  if (!S_ISLNK(opened.own.st_mode)) RefuseChangedLink(site, sys);
  opened.file.Reset(sys.Openat(site.Folder(), site.Leaf().c_str(), kReadFlags, 0));
}

// The link noted before the open is still the one at the path: a link is
// never changed in place, so the same entry led to what was opened.
void RequireSameLink(const FileSite& site, const struct stat& link, SystemCalls& sys) {
  struct stat now {};
  if (sys.Fstatat(site.Folder(), site.Leaf().c_str(), &now) != 0 || !S_ISLNK(now.st_mode) ||
      now.st_dev != link.st_dev || now.st_ino != link.st_ino) {
    RefuseChangedLink(site, sys);
  }
}

}  // namespace

std::size_t ReadFileAt(SystemCalls& sys, int fd, char* buffer, std::size_t count, off_t offset) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = sys.Pread(fd, buffer + done, count - done, offset + static_cast<off_t>(done));
    if (n <= 0) break;  // a failed read counts as no bytes
    done += static_cast<std::size_t>(n);
  }
  return done;
}

long long ModificationOf(const struct stat& st) {
#ifdef _WIN32
  return static_cast<long long>(st.st_mtime) * 1000000000LL;
#else
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
#endif
}

OpenedTextFile OpenTextFile(const std::string& path, SystemCalls& sys, ByteText* hold) {
  const FileSite site(path, sys);
  return OpenTextFile(site, sys, hold);
}

OpenedTextFile OpenTextFile(const FileSite& site, SystemCalls& sys, ByteText* hold, bool gb18030Mark) {
  const std::string& path = site.Path();
  // O_NOFOLLOW: what is opened is the file at the path itself, checked
  // below by its own descriptor; a link there is followed only on purpose.
  OpenedTextFile opened(FileDescriptor(sys, sys.Openat(site.Folder(), site.Leaf().c_str(), kReadFlags | O_NOFOLLOW, 0)));
  const bool throughLink = opened.file.Get() < 0 && errno == ELOOP;
  if (throughLink) OpenThroughLink(site, sys, opened);
  const int fd = opened.file.Get();
  // ENXIO: a socket (or a device without its driver), which open() cannot read.
  if (fd < 0 && errno == ENXIO) throw Failure(CannotOpenText(path, "Not a regular file", sys));
  if (fd < 0) throw Failure(CannotOpenText(path, errno, sys));
  struct stat st {};
  if (sys.Fstat(fd, &st) != 0) throw Failure(CannotOpenText(path, errno, sys));
  if (S_ISDIR(st.st_mode)) throw Failure(CannotOpenText(path, EISDIR, sys));
  if (!S_ISREG(st.st_mode)) throw Failure(CannotOpenText(path, "Not a regular file", sys));
  // An empty file without permission bits at the path is what a run killed
  // between a file's two renames leaves on a file system without hard
  // links: the original is under its backup name, not here.
  if (IsReservation(st)) throw Failure(CannotOpenText(path, kUnfinishedRename, sys));
  if (throughLink) {
    RequireSameLink(site, opened.own, sys);
#ifndef _WIN32
    // Judged by the file actually opened, whatever the link led through.
    if (opened.own.st_uid != st.st_uid && opened.own.st_uid != ::geteuid()) {
      throw Failure(CannotOpenText(path, EACCES, sys));
    }
#endif
  } else {
    // On Windows too: the file is held open without sharing its deletion
    // until the commit, so no other name can take its path meanwhile, and
    // the seam gives no file number a second look at the name could compare.
    opened.own = st;
  }

  opened.ownership = FileOwnership{st.st_mode, st.st_uid, st.st_gid};
  // The size as fstat gave it: a file that shrinks meanwhile gives a short
  // read, which fails; one that grows is read as it was.
  opened.size = st.st_size;
  opened.modified = ModificationOf(st);
  unsigned char head[4] = {};
  std::size_t headLength = 0;
  if (hold != nullptr && st.st_size <= static_cast<off_t>(hold->capacity())) {
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    if (hold->size() < size) hold->resize(size);
    if (ReadFileAt(sys, fd, hold->data(), size, 0) != size) throw Failure(StreamReadText(path, 0, sys));
    opened.held = true;
    headLength = std::min<std::size_t>(size, sizeof head);
    std::memcpy(head, hold->data(), headLength);
  } else {
    headLength = ReadFileAt(sys, fd, reinterpret_cast<char*>(head), sizeof head, 0);
  }
  if (headLength >= 2 && head[0] == 0xFF && head[1] == 0xFE) {
    opened.mark = MarkKind::MarkUtf16Le;
    opened.textStart = 2;
  } else if (headLength >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
    // Only the whole mark: EF BB is also 锘 in GBK, followed by anything.
    opened.mark = MarkKind::MarkUtf8;
    opened.textStart = 3;
  } else if (gb18030Mark && headLength == 4 && std::memcmp(head, "\x84\x31\x95\x33", 4) == 0) {
    opened.mark = MarkKind::MarkGb18030;
    opened.textStart = 4;
  } else if (headLength >= 2 && head[0] == 0xFE && head[1] == 0xFF) {
    // Read as code-page text, UTF-16BE would come out as garbage, and be
    // matched and converted as such.
    throw Failure("Cannot read file \"" + FullPath(path, sys) +
                  "\". It starts with FE FF: UTF-16 big-endian is not supported");
  }
  return opened;
}

TextFileContent ReadTextFile(const std::string& path, SystemCalls& sys) {
  OpenedTextFile opened = OpenTextFile(path, sys);
  RefuseTooLarge(path, opened.size, sys);
  TextFileContent content;
  content.mark = opened.mark;
  content.ownership = opened.ownership;
  const off_t remaining = opened.size > opened.textStart ? opened.size - opened.textStart : 0;
  if (remaining > 0) {
    // Room for the text to become UTF-8 in place: reserved room costs no
    // memory until it is written.
    content.text.reserve(Utf8Room(static_cast<std::size_t>(remaining)));
    content.text.resize(static_cast<std::size_t>(remaining));
    const std::size_t got = ReadFileAt(sys, opened.file.Get(), content.text.data(),
                                       static_cast<std::size_t>(remaining), opened.textStart);
    if (got != static_cast<std::size_t>(remaining)) throw Failure(StreamReadText(path, 0, sys));
  }
  return content;
}

ByteText ExportText(const AnsiCodePage& page, const std::string& path, ByteText text, TextEncoding encoding,
                    ExportFormat format, SystemCalls& sys) {
  const bool toPage = format == ExportFormat::ExportGbk && encoding != TextEncoding::CodePage;
  const bool toUtf8 = format == ExportFormat::ExportUtf8 && encoding != TextEncoding::Utf8;
  if (!toPage && !toUtf8) {
    // Without its mark a UTF-16 file could not be told from anything else.
    if (encoding == TextEncoding::Utf16Le) text.insert(0, "\xFF\xFE", 2);
    return text;
  }
  try {
    if (encoding == TextEncoding::Utf16Le) return toPage ? Utf16LeToAnsi(page, text) : Utf16LeToUtf8(text);
    return toPage ? Utf8TextToAnsi(page, std::move(text)) : AnsiTextToUtf8(page, std::move(text));
  } catch (const ConversionRefused& refused) {
    throw Failure(CannotConvertText(page, path, toPage, refused.what(), sys));
  }
}

std::string CannotConvertText(const AnsiCodePage& page, const std::string& path, bool toPage,
                              const std::string& what, SystemCalls& sys, bool readsAsGb18030) {
  const std::string target = toPage ? "code page " + std::to_string(page.Number()) : std::string("UTF-8");
  const std::string hint =
      readsAsGb18030 ? "; it reads as GB18030: use --codepage " + std::to_string(kGb18030CodePage) : "";
  return "Cannot convert file \"" + FullPath(path, sys) + "\" to " + target + ": " + what + hint;
}

bool MayBeGb18030(const AnsiCodePage& page, TextEncoding encoding, bool toPage) {
  // Every one- and two-byte character of GB18030 is one of code page 936
  // too, so text that 936 refuses and GB18030 reads holds four-byte
  // characters: the reading that needs that page.
  return page.Number() == 936 && encoding == TextEncoding::CodePage && !toPage;
}

std::string DamagedUtf8Text(const std::string& path, const std::string& bytes, TextPosition at, std::size_t places,
                            SystemCalls& sys, bool orCodePage) {
  const std::string where = places == 1 ? "at 1 place: " : "at " + std::to_string(places) + " places, the first: ";
  const bool one = bytes.size() == 1;
  const std::string damage = "UTF-8 damaged " + where + (one ? "byte " : "bytes ") + HexBytes(bytes.data(), bytes.size()) +
                             " " + AtPosition(at) + (one ? " is" : " are") + " no UTF-8 character";
  if (orCodePage) {
    return "Cannot read file \"" + FullPath(path, sys) + "\": it reads as " + damage +
           ", or as code-page text: mend it, or use --unmarked-codepage to take it as code-page text";
  }
  return "Cannot read file \"" + FullPath(path, sys) + "\": it is " + damage + "; the rest of it reads as UTF-8";
}

std::string TwoEncodingsText(const std::string& path, std::size_t codePageLine, std::size_t utf8Line,
                             SystemCalls& sys) {
  const std::string codePage = "line " + std::to_string(codePageLine) + " reads as code-page text";
  const std::string utf8 = "line " + std::to_string(utf8Line) + " reads as UTF-8";
  const std::string both = codePageLine <= utf8Line ? codePage + ", " + utf8 : utf8 + ", " + codePage;
  return "Cannot read file \"" + FullPath(path, sys) + "\": it holds text in two encodings: " + both +
         "; converted or replaced as one, the other would come out wrong: split it, or use --unmarked-codepage "
         "to take it all as code-page text";
}

std::string Utf16WithoutMarkText(const std::string& path, bool bigEndian, SystemCalls& sys) {
  const std::string what = bigEndian ? "UTF-16 big-endian without a mark (its NUL bytes say so): UTF-16 big-endian is not supported"
                                     : "UTF-16 little-endian without a mark (its NUL bytes say so): saved with the mark FF FE in front, it is read as UTF-16";
  return "Cannot read file \"" + FullPath(path, sys) + "\": it reads as " + what;
}

std::string Big5Text(const std::string& path, SystemCalls& sys) {
  const std::string page = std::to_string(kBig5CodePage);
  return "Cannot read file \"" + FullPath(path, sys) + "\": it reads as Big5 (code page " + page +
         "), not as GBK: use --codepage " + page + " (QUENNOW_CODEPAGE=" + page + " for the window)";
}

void WriteWholeFile(const std::string& path, const ByteText& bytes, const std::optional<FileOwnership>& keep,
                    SystemCalls& sys) {
  // The same way a run writes: beside the file, then onto its path.
  const FileSite site(path, sys);
  StagedFile staged(site, keep, -1, sys);
  staged.Write(bytes.data(), bytes.size());
  staged.Finish(false);
  if (const int error = staged.PlaceAs(site.Leaf(), true)) throw Failure(CannotCreateText(path, error, sys));
}

void WriteTextFile(const AnsiCodePage& page, const std::string& path, const ByteText& text, TextEncoding encoding,
                   ExportFormat format, SystemCalls& sys) {
  WriteWholeFile(path, ExportText(page, path, text, encoding, format, sys), std::nullopt, sys);
}

}  // namespace quennow
