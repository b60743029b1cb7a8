#pragma once
// A file of a given size that takes no disk space, for size limits.
//
// std::filesystem::resize_file is not used: on Windows the MinGW runtime
// refuses a size larger than the disk's free space ("File too large"), so a
// test of a 4 GiB file would fail on a nearly full disk.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>
#else
#include <unistd.h>
#endif

#include "TempDir.h"

namespace quennow::testing {

inline void MakeSparseFile(const std::string& path, std::int64_t size) {
#ifdef _WIN32
  const HANDLE file = CreateFileW(PathOf(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << "cannot create " << path << ": " << GetLastError();
  DWORD returned = 0;
  // Where the file system has no sparse files the size is still set; it
  // then takes the space.
  DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = size;
  const bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  const DWORD error = GetLastError();
  CloseHandle(file);
  ASSERT_TRUE(sized) << "cannot size " << path << ": " << error;
#else
  WriteFile(path, "");
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0) << "cannot size " << path;
#endif
}

}  // namespace quennow::testing
