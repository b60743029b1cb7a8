#pragma once
// What both programs do first, before they touch any file.

namespace quennow {

// Sets up the process for runs over files; call once, as the program starts
// and before any other thread exists (the locale is process-wide state).
//
// - Failure reasons in the user's language: the C library's locale is taken
//   from the environment (LANG, LC_ALL, ...), which strerror follows.
// - A write past the file-size limit (ulimit -f, RLIMIT_FSIZE) fails with
//   "Stream write error" instead of raising SIGXFSZ, whose default action
//   would end the program halfway through writing a file, with the file cut
//   short and no message.
// - SIGINT, SIGTERM and SIGHUP remove a new file that has a name of its own
//   before it takes its path, then end the program as the signal would
//   (TemporaryNames.h).
//
// On Windows none of this applies: failure reasons come from the system in
// the user's language whatever the C library's locale, there are no such
// signals, and a new file a killed run left is removed by the next run in
// its folder.
void SetUpProcess();

}  // namespace quennow
