#pragma once
// Where a file of a run lives: its folder, opened once, and its own name in
// it. Every later step (the new file, the backup, the rename) names files
// relative to that folder, so a folder swapped for a link while the run
// works cannot send a step somewhere else.

#include <cstddef>
#include <string>

#include "FileDescriptor.h"
#include "SystemCalls.h"

namespace quennow {

class FileSite {
 public:
  // Opens the folder of `path`. Throws Failure("Cannot open file "<full
  // path>". <reason>") when the folder cannot be reached: then neither can
  // the file.
  // A path inside a folder a walk was given (WalkedFolders.h), through
  // plain names below it (no "." or ".."), is opened as the constructor
  // below opens it.
  FileSite(const std::string& path, SystemCalls& sys);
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
  int Folder() const { return folder_.Get(); }

  // `name` (a name in the same folder) as the user would write its path:
  // the folder part of Path() followed by `name`, for messages.
  std::string PathOf(const std::string& name) const { return path_.substr(0, path_.size() - leaf_.size()) + name; }

 private:
  std::string path_;
  std::string leaf_;
  FileDescriptor folder_;

  void OpenBelow(std::size_t trustedEnd, SystemCalls& sys);
};

}  // namespace quennow
