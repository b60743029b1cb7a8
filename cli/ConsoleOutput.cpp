#include "ConsoleOutput.h"

#include <algorithm>
#include <cerrno>

#include "SystemErrorWin32.h"
#include "Wtf8.h"

namespace quennow {
namespace {

constexpr std::size_t kFlushAt = 64 * 1024;

// The length of the part of `s` that does not end inside a UTF-8 sequence.
std::size_t CompleteLength(const std::string& s) {
  const std::size_t n = s.size();
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const auto b = static_cast<unsigned char>(s[n - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return length > back ? n - back : n;
  }
  return n;
}

}  // namespace

ConsoleOutput::ConsoleOutput(DWORD which) : handle_(::GetStdHandle(which)) {
  DWORD mode = 0;
  console_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle_, &mode);
}

ConsoleOutput::~ConsoleOutput() { sync(); }

ConsoleOutput::int_type ConsoleOutput::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  pending_ += traits_type::to_char_type(c);
  if (pending_.size() >= kFlushAt && !Drain()) return traits_type::eof();
  return c;
}

std::streamsize ConsoleOutput::xsputn(const char* s, std::streamsize n) {
  pending_.append(s, static_cast<std::size_t>(n));
  if (pending_.size() >= kFlushAt && !Drain()) return 0;
  return n;
}

// On a console an unfinished character stays behind until its last byte
// arrives; everything else is written.
int ConsoleOutput::sync() { return Drain() ? 0 : -1; }

bool ConsoleOutput::Drain() {
  if (failed_ || handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) {
    failed_ = failed_ || !pending_.empty();
    pending_.clear();
    return !failed_;
  }
  if (!console_) {
    std::size_t done = 0;
    while (done < pending_.size()) {
      DWORD written = 0;
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(pending_.size() - done, 1u << 30));
      if (!::WriteFile(handle_, pending_.data() + done, want, &written, nullptr) || written == 0) {
        // The reason goes with the failure, as write() leaves it in errno
        // (a pipe closed by `head`, a full disk).
        errno = ErrorNumberFromWin32(::GetLastError());
        failed_ = true;
        break;
      }
      done += written;
    }
    pending_.clear();
    return !failed_;
  }
  const std::size_t complete = CompleteLength(pending_);
  const std::string_view text(pending_.data(), complete);
  std::wstring wide;
  if (auto units = Utf16FromUtf8(text, LoneSurrogates::Allowed)) {
    wide.assign(units->begin(), units->end());
  } else {
    // Not UTF-8 after all: the system's reading, with U+FFFD for the rest.
    wide.resize(text.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                        static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  }
  std::size_t done = 0;
  while (done < wide.size()) {
    DWORD written = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 16 * 1024));
    if (!::WriteConsoleW(handle_, wide.data() + done, want, &written, nullptr) || written == 0) {
      errno = ErrorNumberFromWin32(::GetLastError());
      failed_ = true;
      break;
    }
    done += written;
  }
  pending_.erase(0, complete);
  return !failed_;
}

}  // namespace quennow
