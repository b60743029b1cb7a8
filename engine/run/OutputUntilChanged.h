#pragma once
// A file's new content as it is made, held back while it is byte for byte
// the file's own: a file whose new bytes equal its old ones is left exactly
// as it is (no new file, no backup; its inode, times, links and holes kept),
// and a run that changes nothing costs a read, not a copy.

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>

#include "ByteText.h"
#include "FileSite.h"
#include "StagedFile.h"
#include "SystemCalls.h"
#include "TextFile.h"

namespace quennow {

class OutputUntilChanged {
 public:
  // The new content of the opened `file` (held whole in `held` when
  // file.held). The staged file is made in `*staged` at the first byte that
  // differs; with `staged` null (a preview) nothing is made and the same
  // answer is found. `beforeChange`, when set, is called once at that first
  // byte, before anything is made, and may refuse the file by throwing:
  // what only a file that changes needs (its backup name) is checked there.
  OutputUntilChanged(const FileSite& site, const OpenedTextFile& file, const ByteText& held,
                     std::optional<StagedFile>* staged, SystemCalls& sys,
                     std::function<void()> beforeChange = nullptr);

  // Appends `length` bytes of the file from `from`.
  void Copy(off_t from, off_t length);
  // Appends bytes.
  void Write(const char* data, std::size_t size);
  // Ends the content: false when it is the file's own, and nothing was made;
  // true when it differs, with the staged file finished (StagedFile::Finish).
  bool Finish(bool durable);

 private:
  // Whether the file's bytes from `same_` on begin with `data`.
  bool ContinuesTheFile(const char* data, std::size_t size);
  // The content differs: the staged file is made and given the bytes held
  // back so far.
  void Diverge();

  const FileSite& site_;
  const OpenedTextFile& file_;
  const ByteText& held_;
  std::optional<StagedFile>* staged_;
  SystemCalls& sys_;
  std::function<void()> beforeChange_;
  StagedFile* target_ = nullptr;
  bool diverged_ = false;
  off_t same_ = 0;  // while not diverged: the content so far is the file's first same_ bytes
  ByteText compared_;  // the file's bytes read back to compare, for a file not held
};

}  // namespace quennow
