#pragma once
// A file's new content, written beside it under a name of its own and moved
// onto the path only once it is complete: a write that fails part way (a
// full disk, a size limit) leaves the original where it was.

#include <sys/types.h>

#include <optional>
#include <string>

#include "FileDescriptor.h"
#include "SystemCalls.h"
#include "TextFile.h"

namespace quennow {

class StagedFile {
 public:
  // Creates an empty file in the folder of `path`, under a name no file has
  // (made exclusively, never opening an existing file), with the permission
  // bits of `keep` and its owner and group where the process may set them.
  // Throws Failure("Cannot create file "<full path>". <reason>"), naming
  // `path`: the user knows that name, not the staging one.
  StagedFile(const std::string& path, const std::optional<FileOwnership>& keep, SystemCalls& sys);
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  // Removes the staged file unless it was moved onto the path.
  ~StagedFile();

  // Appends bytes. Throws Failure("Stream write error") on a short or failed write.
  void Write(const char* data, std::size_t size);

  // Appends `length` bytes of `in` from `offset`, inside the kernel where it
  // can (or through a buffer where it cannot). Throws Failure("Stream read
  // error") when `in` ends sooner, "Stream write error" when the write fails.
  void CopyFrom(int in, off_t offset, off_t length);

  // Closes the file (a failed close is "Stream write error"): its content is
  // then complete, and it can replace the path.
  void Finish();

  // Moves the finished file onto the path, replacing what is there. Throws
  // Failure("Cannot create file ...") naming the path when it cannot.
  void MoveOnto();

  const std::string& Name() const { return name_; }

 private:
  SystemCalls& sys_;
  std::string path_;
  std::string name_;
  FileDescriptor file_;
  bool placed_ = false;
};

}  // namespace quennow
