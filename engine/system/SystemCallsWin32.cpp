// The engine's system interface on Windows, with the wide ("W") calls: a path
// is UTF-8 (WTF-8) in the engine and UTF-16 here, so every name the file
// system can hold can be opened, not only those the ANSI code page can write.

#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "SystemCalls.h"
#include "SystemErrorWin32.h"
#include "Wtf8.h"

namespace quennow {
namespace {

// Handles stand behind small non-negative numbers, as descriptors do.
class HandleTable {
 public:
  // `folder`: for a folder's handle, its path, to which names relative to
  // it are joined.
  int Add(HANDLE h, const std::string& folder = {}) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < handles_.size(); ++i) {
      if (handles_[i] == INVALID_HANDLE_VALUE) {
        handles_[i] = h;
        folders_[i] = folder;
        return static_cast<int>(i);
      }
    }
    handles_.push_back(h);
    folders_.push_back(folder);
    return static_cast<int>(handles_.size() - 1);
  }
  // The path of a folder's handle; empty for anything else.
  std::string FolderOf(int fd) {
    std::lock_guard lock(mutex_);
    if (fd < 0 || static_cast<std::size_t>(fd) >= handles_.size()) return {};
    return folders_[static_cast<std::size_t>(fd)];
  }
  HANDLE Get(int fd) {
    std::lock_guard lock(mutex_);
    if (fd < 0 || static_cast<std::size_t>(fd) >= handles_.size()) return INVALID_HANDLE_VALUE;
    return handles_[static_cast<std::size_t>(fd)];
  }
  HANDLE Remove(int fd) {
    std::lock_guard lock(mutex_);
    if (fd < 0 || static_cast<std::size_t>(fd) >= handles_.size()) return INVALID_HANDLE_VALUE;
    const HANDLE h = handles_[static_cast<std::size_t>(fd)];
    handles_[static_cast<std::size_t>(fd)] = INVALID_HANDLE_VALUE;
    return h;
  }

 private:
  std::mutex mutex_;
  std::vector<HANDLE> handles_;
  std::vector<std::string> folders_;
};

HandleTable& Handles() {
  static HandleTable table;
  return table;
}

int FailWith(DWORD code) {
  errno = ErrorNumberFromWin32(code);
  return -1;
}

// The wide form of an engine path; a path that is not WTF-8 names no file.
bool WidePath(const char* path, std::wstring& wide) {
  const auto units = Utf16FromUtf8(path, LoneSurrogates::Allowed);
  if (!units) return false;
  wide.assign(units->begin(), units->end());
  return true;
}

// A name of the folder `dir` as a wide path; false when `dir` is no folder
// or the name is not WTF-8.
bool WideName(int dir, const char* name, std::wstring& wide) {
  std::string folder = Handles().FolderOf(dir);
  if (folder.empty()) return false;
  const char last = folder.back();
  if (last != '/' && last != '\\' && last != ':') folder += '\\';
  return WidePath((folder + name).c_str(), wide);
}

// A file time (100 ns steps) in whole seconds, as st_mtime holds it; the
// same count for the same time whichever call gave it.
time_t SecondsOf(LARGE_INTEGER time) { return static_cast<time_t>(static_cast<unsigned long long>(time.QuadPart) / 10000000ULL); }

// The attributes of what `h` holds open. Asked on their own, not with
// GetFileInformationByHandle, which also asks for the volume's serial
// number: nothing here reads it, and under Wine, which answers that through
// its mount manager, that call took one to a few milliseconds for every
// file and folder a run opens; FileBasicInfo alone takes a few
// microseconds there.
bool AttributesOf(HANDLE h, DWORD& attributes) {
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) return false;
  attributes = basic.FileAttributes;
  return true;
}

// Single calls move at most this much; larger counts come back short and
// the engine's loops ask again.
constexpr DWORD kMaxChunk = 1u << 30;

}  // namespace

namespace {

int OpenWide(const std::wstring& wide, int flags) {
  const bool create = (flags & O_CREAT) != 0;
  // Reading lets other programs go on reading and writing the file; while
  // one is written nobody else may open it. No FILE_SHARE_DELETE: the file
  // cannot be renamed under us.
  // A new file may be renamed through its handle (RenameOpenFile): DELETE.
  const DWORD access = create                              ? GENERIC_READ | GENERIC_WRITE | DELETE
                       : (flags & (O_WRONLY | O_RDWR)) != 0 ? GENERIC_READ | GENERIC_WRITE
                                                            : GENERIC_READ;
  const DWORD share = create ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
  // O_EXCL: a name that exists already fails the call (a staged file never
  // takes over someone else's file).
  const DWORD disposition = !create ? OPEN_EXISTING : (flags & O_EXCL) ? CREATE_NEW : CREATE_ALWAYS;
  const HANDLE h =
      ::CreateFileW(wide.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FailWith(::GetLastError());
  return Handles().Add(h);
}

}  // namespace

int SystemCalls::Open(const char* path, int flags, mode_t) {
  std::wstring wide;
  if (!WidePath(path, wide)) return FailWith(ERROR_INVALID_NAME);
  return OpenWide(wide, flags);
}

int SystemCalls::Fstat(int fd, struct stat* st) {
  const HANDLE h = Handles().Get(fd);
  if (h == INVALID_HANDLE_VALUE) return FailWith(ERROR_INVALID_HANDLE);
  *st = {};
  switch (::GetFileType(h)) {
    case FILE_TYPE_DISK: {
      FILE_BASIC_INFO basic{};
      FILE_STANDARD_INFO standard{};
      if (!::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) ||
          !::GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard)) {
        return FailWith(::GetLastError());
      }
      const bool folder = standard.Directory || (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      const bool readOnly = (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
      st->st_mode = static_cast<mode_t>((folder ? S_IFDIR : S_IFREG) | (readOnly ? 0444 : 0666));
      st->st_size = static_cast<off_t>(standard.EndOfFile.QuadPart);
      st->st_nlink = static_cast<decltype(st->st_nlink)>(standard.NumberOfLinks);
      st->st_mtime = SecondsOf(basic.LastWriteTime);
      return 0;
    }
    case FILE_TYPE_CHAR:
      st->st_mode = S_IFCHR;
      return 0;
    case FILE_TYPE_PIPE:
      st->st_mode = S_IFIFO;
      return 0;
    default:
      if (::GetLastError() != NO_ERROR) return FailWith(::GetLastError());
      st->st_mode = 0;  // neither file nor folder: refused as not regular
      return 0;
  }
}

ssize_t SystemCalls::Pread(int fd, void* buffer, std::size_t count, off_t offset) {
  const HANDLE h = Handles().Get(fd);
  if (h == INVALID_HANDLE_VALUE) return FailWith(ERROR_INVALID_HANDLE);
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<unsigned long long>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
  DWORD got = 0;
  const DWORD want = count > kMaxChunk ? kMaxChunk : static_cast<DWORD>(count);
  if (!::ReadFile(h, buffer, want, &got, &at)) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_HANDLE_EOF) return 0;
    return FailWith(code);
  }
  return static_cast<ssize_t>(got);
}

ssize_t SystemCalls::Write(int fd, const void* buffer, std::size_t count) {
  const HANDLE h = Handles().Get(fd);
  if (h == INVALID_HANDLE_VALUE) return FailWith(ERROR_INVALID_HANDLE);
  DWORD done = 0;
  const DWORD want = count > kMaxChunk ? kMaxChunk : static_cast<DWORD>(count);
  if (!::WriteFile(h, buffer, want, &done, nullptr)) return FailWith(::GetLastError());
  return static_cast<ssize_t>(done);
}

int SystemCalls::Close(int fd) {
  const HANDLE h = Handles().Remove(fd);
  if (h == INVALID_HANDLE_VALUE) return FailWith(ERROR_INVALID_HANDLE);
  return ::CloseHandle(h) ? 0 : FailWith(::GetLastError());
}

// Of the permission bits Windows has one: a file nobody may write is
// read-only. The new file gets it when the file it replaces had it.
int SystemCalls::Fchmod(int fd, mode_t mode) {
  const HANDLE h = Handles().Get(fd);
  if (h == INVALID_HANDLE_VALUE) return FailWith(ERROR_INVALID_HANDLE);
  if ((mode & 0222) != 0) return 0;  // writable: the default of a new file
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) return FailWith(::GetLastError());
  basic.FileAttributes = (basic.FileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL)) | FILE_ATTRIBUTE_READONLY;
  if (!::SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic)) return FailWith(::GetLastError());
  return 0;
}

// Windows files have no numeric owner to copy: a new file belongs to the
// user who writes it and takes its folder's permissions.
int SystemCalls::Fchown(int, uid_t, gid_t) {
  errno = ENOSYS;
  return -1;
}

int SystemCalls::Fsync(int fd) {
  const HANDLE h = Handles().Get(fd);
  if (h == INVALID_HANDLE_VALUE) return FailWith(ERROR_INVALID_HANDLE);
  return ::FlushFileBuffers(h) ? 0 : FailWith(::GetLastError());
}

// A new file is opened here without sharing, so nobody else can open, take
// or remove it while it lives: that is its lock.
int SystemCalls::Flock(int, int) { return 0; }

// Windows files carry their access list themselves; a new file takes its
// folder's, as the file it replaces did unless it was given its own.
int SystemCalls::CopyExtendedAttributes(int, int) { return 0; }

// No run marks here: NTFS could keep one in an alternate data stream, but
// not every file system a Windows program writes to can (FAT, exFAT, network
// shares, Wine's host folders), and a stream follows a file through copies.
// Backups and hidden files are told apart by name, owner and lock instead.
int SystemCalls::SetRunMark(int, const char*) {
  errno = ENOTSUP;
  return -1;
}

int SystemCalls::RemoveRunMark(int) {
  errno = ENOTSUP;
  return -1;
}

int SystemCalls::RunMarkOf(int, std::string&) {
  errno = ENOTSUP;
  return -1;
}

int SystemCalls::OpenFolder(const char* path) {
  std::wstring wide;
  if (!WidePath(path, wide)) return FailWith(ERROR_INVALID_NAME);
  const HANDLE h = ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FailWith(::GetLastError());
  DWORD attributes = 0;
  if (!AttributesOf(h, attributes) || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    ::CloseHandle(h);
    return FailWith(ERROR_DIRECTORY);
  }
  return Handles().Add(h, path);
}

namespace {

// The folder `name` (one name) inside the folder `dir`, never through a
// reparse point. Opened without FILE_SHARE_DELETE, so that it cannot be
// renamed away (and a link put in its place) while it is held.
int OpenOneFolder(int dir, const std::string& name) {
  std::wstring wide;
  if (name.empty() || !WideName(dir, name.c_str(), wide)) return FailWith(ERROR_INVALID_NAME);
  const HANDLE h = ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FailWith(::GetLastError());
  DWORD attributes = 0;
  const bool known = AttributesOf(h, attributes);
  // The name is asked too: Wine opens a link of its host's file system
  // through to where it leads and shows it as a reparse point only by its
  // name. The handle, which does not share deletion, keeps this name on
  // the folder it opened meanwhile.
  const DWORD named = ::GetFileAttributesW(wide.c_str());
  if (named != INVALID_FILE_ATTRIBUTES) attributes |= named & FILE_ATTRIBUTE_REPARSE_POINT;
  if (!known || (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != FILE_ATTRIBUTE_DIRECTORY) {
    const DWORD code = known ? ERROR_DIRECTORY : ::GetLastError();
    ::CloseHandle(h);
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      errno = ELOOP;
      return -1;
    }
    return FailWith(code);
  }
  std::string folder = Handles().FolderOf(dir);
  const char last = folder.back();
  if (last != '/' && last != '\\' && last != ':') folder += '\\';
  return Handles().Add(h, folder + name);
}

}  // namespace

int SystemCalls::OpenFolderAt(int dir, const char* name) {
  const std::string one = name;
  if (one.find_first_of("/\\") != std::string::npos) {
    errno = ENOSYS;  // one name at a time here
    return -1;
  }
  return OpenOneFolder(dir, one);
}

int SystemCalls::Openat(int dir, const char* name, int flags, mode_t) {
  if (*name == '\0') return FailWith(ERROR_PATH_NOT_FOUND);  // not the folder itself
  std::wstring wide;
  if (!WideName(dir, name, wide)) return FailWith(ERROR_INVALID_NAME);
  return OpenWide(wide, flags);
}

// What the name itself is, without opening it: a folder, a link (any
// reparse point: a symbolic link, a junction), or a file.
int SystemCalls::Fstatat(int dir, const char* name, struct stat* st) {
  std::wstring wide;
  if (!WideName(dir, name, wide)) return FailWith(ERROR_INVALID_NAME);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return FailWith(::GetLastError());
  *st = {};
  const bool link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const bool readOnly = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  st->st_mode = static_cast<mode_t>((link ? S_IFLNK : folder ? S_IFDIR : S_IFREG) | (readOnly ? 0444 : 0666));
  st->st_size =
      static_cast<off_t>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  LARGE_INTEGER written{};
  written.LowPart = data.ftLastWriteTime.dwLowDateTime;
  written.HighPart = static_cast<LONG>(data.ftLastWriteTime.dwHighDateTime);
  st->st_mtime = SecondsOf(written);
  return 0;
}

// Every new file here has a name from the start.
int SystemCalls::OpenUnnamed(int, mode_t) {
  errno = ENOTSUP;
  return -1;
}

int SystemCalls::LinkUnnamed(int, int, const char*) {
  errno = ENOSYS;
  return -1;
}

namespace {

int MoveNoReplace(int dir, const char* from, const char* to) {
  std::wstring wideFrom;
  std::wstring wideTo;
  if (!WideName(dir, from, wideFrom) || !WideName(dir, to, wideTo)) return FailWith(ERROR_INVALID_NAME);
  // Without MOVEFILE_REPLACE_EXISTING an existing target fails the move.
  if (!::MoveFileExW(wideFrom.c_str(), wideTo.c_str(), 0)) return FailWith(::GetLastError());
  return 0;
}

}  // namespace

int SystemCalls::Renameat2(int dir, const char* from, const char* to, unsigned flags) {
  if (flags != RENAME_NOREPLACE) {
    errno = ENOSYS;  // no exchange of two names
    return -1;
  }
  return MoveNoReplace(dir, from, to);
}

int SystemCalls::Renameat(int dir, const char* from, const char* to) {
  std::wstring wideFrom;
  std::wstring wideTo;
  if (!WideName(dir, from, wideFrom) || !WideName(dir, to, wideTo)) return FailWith(ERROR_INVALID_NAME);
  if (!::MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING)) return FailWith(::GetLastError());
  return 0;
}

// A run on Windows moves names with MoveFileExW alone: a file that is
// renamed keeps its attributes, its access list and its alternate streams,
// which a second name would share with the file that then replaces the path
// only on NTFS. The callers rename instead, and put a name back when the
// step after it fails.
int SystemCalls::Linkat(int, const char*, const char*) {
  errno = ENOTSUP;
  return -1;
}

int SystemCalls::Unlinkat(int dir, const char* name) {
  std::wstring wide;
  if (!WideName(dir, name, wide)) return FailWith(ERROR_INVALID_NAME);
  return ::DeleteFileW(wide.c_str()) ? 0 : FailWith(::GetLastError());
}

// Through the handle: a file opened without sharing stays held by it, and no
// other program can open, take or remove it, until it has its new name. The
// new name is a full path, as MoveFileExW takes it (Wine takes neither a
// name relative to RootDirectory nor FileRenameInfoEx).
int SystemCalls::RenameOpenFile(int fd, int dir, const char*, const char* to, bool replace) {
  const HANDLE h = Handles().Get(fd);
  if (h == INVALID_HANDLE_VALUE) return FailWith(ERROR_INVALID_HANDLE);
  std::wstring wideTo;
  if (!WideName(dir, to, wideTo)) return FailWith(ERROR_INVALID_NAME);
  const std::size_t nameBytes = wideTo.size() * sizeof(wchar_t);
  std::vector<char> buffer(offsetof(FILE_RENAME_INFO, FileName) + nameBytes + sizeof(wchar_t), '\0');
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = replace ? TRUE : FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(info->FileName, wideTo.c_str(), nameBytes);
  if (!::SetFileInformationByHandle(h, FileRenameInfo, info, static_cast<DWORD>(buffer.size()))) {
    return FailWith(::GetLastError());
  }
  return 0;
}

// Opened exclusively first: a file anybody holds open fails that with a
// sharing violation and stays; one nobody holds is removed through the
// handle, so that nobody can open it in between.
int SystemCalls::UnlinkUnused(int dir, const char* name) {
  std::wstring wide;
  if (!WideName(dir, name, wide)) return FailWith(ERROR_INVALID_NAME);
  const HANDLE h = ::CreateFileW(wide.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FailWith(::GetLastError());
  FILE_DISPOSITION_INFO dispose{};
  dispose.DeleteFile = TRUE;
  const bool removed = ::SetFileInformationByHandle(h, FileDispositionInfo, &dispose, sizeof dispose) != 0;
  const DWORD error = ::GetLastError();
  ::CloseHandle(h);
  return removed ? 0 : FailWith(error);
}

std::vector<std::string> SystemCalls::NamesInFolder(int dir) {
  std::vector<std::string> names;
  std::wstring pattern;
  if (!WideName(dir, "*", pattern)) return names;
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileW(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring_view name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    names.push_back(Wtf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(name.data()), name.size())));
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return names;
}

int SystemCalls::RenameNoReplace(int dir, const char* from, const char* to) {
  // MoveFileExW without MOVEFILE_REPLACE_EXISTING refuses an existing target
  // by itself. Through the seam's own call, so that what wraps the seam (a
  // test's failures, a profile) sees this rename too.
  return Renameat2(dir, from, to, RENAME_NOREPLACE);
}

bool LinkUnsupported(int error) { return error == ENOTSUP || error == ENOSYS || error == EPERM; }

bool IsReservation(const struct stat&) { return false; }  // MoveFileExW never needs one

// No kernel copy here: the caller copies through its buffer.
ssize_t SystemCalls::CopyFileRange(int, off_t, int, std::size_t) {
  errno = ENOSYS;
  return -1;
}

std::string SystemCalls::CurrentDirectory() {
  const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return {};
  std::wstring wide(size, L'\0');
  const DWORD length = ::GetCurrentDirectoryW(size, wide.data());
  if (length == 0 || length >= size) return {};
  wide.resize(length);
  return Wtf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

SystemCalls& SystemCalls::Real() {
  static SystemCalls real;
  return real;
}

int ErrorNumberFromWin32(DWORD code) {
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) return EEXIST;
  // Named the same way back (Win32CodeOfErrorNumber), so the text is the system's.
  if (code == ERROR_FILE_NOT_FOUND) return ENOENT;
  return kWin32ErrorTag | static_cast<int>(code & 0x0FFFFFFF);
}

DWORD Win32CodeOfErrorNumber(int errorNumber) {
  if ((errorNumber & kWin32ErrorTag) != 0) return static_cast<DWORD>(errorNumber & ~kWin32ErrorTag);
  // The errno values the engine and its tests name, as Windows says them.
  switch (errorNumber) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EISDIR: return ERROR_ACCESS_DENIED;  // what Windows says when a folder is opened as a file
    case ENOSPC: return ERROR_DISK_FULL;
    case EIO: return ERROR_IO_DEVICE;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOSYS: return ERROR_NOT_SUPPORTED;
    case ELOOP: return 681;  // ERROR_STOPPED_ON_SYMLINK, which mingw-w64 does not name
    default: return 0;
  }
}

}  // namespace quennow
