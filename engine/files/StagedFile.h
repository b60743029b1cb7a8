#pragma once
// A file's new content, written beside it in the same folder and given its
// path only once it is complete: a write that fails part way (a full disk,
// a size limit) or a run killed meanwhile leaves the original where it was
// and nothing else behind.

#include <sys/types.h>

#include <optional>
#include <string>

#include "FileDescriptor.h"
#include "FileSite.h"
#include "SystemCalls.h"
#include "TemporaryNames.h"
#include "TextFile.h"

namespace quennow {

class StagedFile {
 public:
  // Creates an empty file in the site's folder: without a name where the
  // file system can (nobody sees it, and it vanishes with the process),
  // else under a fresh hidden name (TemporaryNames.h), locked until it
  // has its path. It gets the permission bits of `keep`, its owner and group where
  // the process may set them, and the extended attributes of the open file
  // `attributesOf` (-1: none). Throws Failure("Cannot create file "<full
  // path>". <reason>"), naming the site's path: the user knows that name,
  // not the staging one; also when an access control list cannot be kept.
  StagedFile(const FileSite& site, const std::optional<FileOwnership>& keep, int attributesOf, SystemCalls& sys);
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  // Removes the new file unless it was placed.
  ~StagedFile();

  // Appends bytes. Throws Failure("Stream write error "<full path>". <reason>")
  // on a short or failed write.
  void Write(const char* data, std::size_t size);

  // Appends `length` bytes of `in` from `offset`, inside the kernel where it
  // can (or through a buffer where it cannot). Throws the read failure
  // (StreamReadText) when `in` ends sooner, the write failure when the
  // write fails.
  void CopyFrom(int in, off_t offset, off_t length);

  // Ends the writing: the content is then complete. With `durable`, it is
  // also on the disk (fsync) before Finish returns. A failed flush or close
  // is a write failure. A named file is closed here on POSIX (its lock
  // stays held); on Windows it stays open, held against other programs,
  // until PlaceAs, and is flushed here, durable or not: only a flush
  // reports a late write error there.
  void Finish(bool durable);

  // Gives the finished file the name `name` in the folder, replacing what
  // is there (`replace`) or failing with EEXIST when something is. Returns
  // 0, or an errno with nothing changed.
  int PlaceAs(const std::string& name, bool replace);

 private:
  SystemCalls& sys_;
  const FileSite& site_;
  FileDescriptor file_;
  FileDescriptor lock_;  // a named file's lock, held until it has its path
  std::string name_;  // empty while the file has no name
  std::optional<RegisteredTemporary> registered_;
  bool placed_ = false;
};

}  // namespace quennow
