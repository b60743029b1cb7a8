#pragma once
// The few POSIX names the engine's system interface uses that mingw-w64 lacks.
// Their values only have to reach SystemCallsWin32.cpp, which reads them.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

// Windows handles are never inherited by programs we start (we start none)
// and opening a file never waits, so these flags ask for nothing there.
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif

#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0
#endif
#ifndef O_DIRECTORY
#define O_DIRECTORY 0
#endif
// renameat2's flags, as SystemCallsWin32.cpp understands them.
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE 1u
#endif
#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE 2u
#endif
// A reparse point (a symbolic link, a junction) shows as a link.
#ifndef S_IFLNK
#define S_IFLNK 0xA000
#endif
#ifndef S_ISLNK
#define S_ISLNK(m) (((m) & S_IFMT) == S_IFLNK)
#endif

namespace quennow {

// Windows has no numeric owners; FileOwnership carries these unused. The
// type is that of struct stat's st_uid and st_gid in mingw-w64.
using uid_t = short;
using gid_t = short;

}  // namespace quennow
