#pragma once
// Where a file of a run lives: its folder, opened once, and its own name in
// it. Every later step (the new file, the backup, the rename) names files
// relative to that folder, so a folder swapped for a link while the run
// works cannot send a step somewhere else.

#include <cstddef>
#include <memory>
#include <string>

#include "FileDescriptor.h"
#include "SystemCalls.h"

namespace quennow {

// Whether the files of a run that share a folder share its opened handle,
// one file after the other. On Windows they do: there a folder below the
// one a walk was given is held without sharing its deletion, so while it is
// held nothing can rename it or put a link in its place, and the names in
// it are joined to its path anyway (the folder given to a walk, or named
// with a file, is reached by its path in the same way); opening it again
// for each file only cost each file its opens and closes, about a tenth of
// a small file's time under Wine. On POSIX each file opens its folder
// anew, and a folder renamed during a run is then followed by its name.
#ifdef _WIN32
inline constexpr bool kFolderKeptFromFileToFile = true;
#else
inline constexpr bool kFolderKeptFromFileToFile = false;
#endif

class FileSite;

// The folder the last file of one thread of a run lived in, kept open for
// the next file there (kFolderKeptFromFileToFile). It closes when it is
// replaced by another folder or goes, and when no site holds it any more.
class KeptFolder {
 private:
  friend class FileSite;
  std::string key_;  // how the path named the folder, and what of it was trusted
  std::shared_ptr<FileDescriptor> folder_;
};

class FileSite {
 public:
  // Opens the folder of `path`. Throws Failure("Cannot open file "<full
  // path>". <reason>") when the folder cannot be reached: then neither can
  // the file.
  // A path inside a folder a walk was given (WalkedFolders.h), through
  // plain names below it (no "." or ".."), is opened as the constructor
  // below opens it.
  // With `kept`, where the platform keeps folders from file to file
  // (kFolderKeptFromFileToFile), a folder the path names as the last one did
  // is not opened again: the site shares that one's handle.
  FileSite(const std::string& path, SystemCalls& sys, KeptFolder* kept = nullptr);
  // Opens the first `trustedEnd` characters of `path` as a folder, as named
  // (links and all), and the folders below it inside it, never through a
  // link (SystemCalls::OpenFolderAt): a link in a folder's place fails with
  // ELOOP.
  FileSite(const std::string& path, std::size_t trustedEnd, SystemCalls& sys);

  // The folder part of `path` as written ("" for a bare name): what
  // PathOf("") gives for its site, without opening anything.
  static std::string FolderPartOf(const std::string& path);

  const std::string& Path() const { return path_; }  // as the user gave it
  const std::string& Leaf() const { return leaf_; }  // the name in the folder
  int Folder() const { return folder_->Get(); }

  // `name` (a name in the same folder) as the user would write its path:
  // the folder part of Path() followed by `name`, for messages.
  std::string PathOf(const std::string& name) const { return path_.substr(0, path_.size() - leaf_.size()) + name; }

 private:
  std::string path_;
  std::string leaf_;
  // Shared with a KeptFolder, and with the sites of other files of that
  // folder, where the platform keeps folders; never null.
  std::shared_ptr<FileDescriptor> folder_;

  void OpenBelow(std::size_t trustedEnd, SystemCalls& sys);
};

}  // namespace quennow
