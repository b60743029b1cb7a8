#pragma once
// A descriptor opened through the SystemCalls seam, closed on every way out.

#include "SystemCalls.h"

namespace quennow {

class FileDescriptor {
 public:
  FileDescriptor(SystemCalls& sys, int fd) : sys_(sys), fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : sys_(other.sys_), fd_(other.fd_) { other.fd_ = -1; }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor& operator=(FileDescriptor&&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) sys_.Close(fd_);
  }
  int Get() const { return fd_; }
  // Closes the one held (if any) and holds `fd` instead.
  void Reset(int fd) {
    if (fd_ >= 0) sys_.Close(fd_);
    fd_ = fd;
  }
  // Closes now and reports whether the close succeeded.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return sys_.Close(fd) == 0;
  }

 private:
  SystemCalls& sys_;
  int fd_;
};

}  // namespace quennow
