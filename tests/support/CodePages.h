#pragma once
// The code pages the tests run under, opened once per test program.

#include "AnsiCodePage.h"
#include "Failure.h"

namespace quennow::testing {

inline const AnsiCodePage& Gbk() {
  static const AnsiCodePage page = AnsiCodePage::Open(936);
  return page;
}

// GB18030: the double-byte characters and four-byte ones besides. Wine 8
// has no code page 54936 (GetCPInfoExW and MultiByteToWideChar refuse it),
// so tests that need it ask HasGb18030 first and are skipped there.
inline bool HasGb18030() { return Gb18030Page() != nullptr; }

inline constexpr const char* kNoGb18030 = "the system has no code page 54936 (Wine 8 lacks it; Windows has it)";

inline const AnsiCodePage& Gb18030() {
  if (!HasGb18030()) throw Failure(kNoGb18030);
  return *Gb18030Page();
}

// A single-byte page: no lead bytes, so every byte-exact match counts.
inline const AnsiCodePage& Latin() {
  static const AnsiCodePage page = AnsiCodePage::Open(1252);
  return page;
}

}  // namespace quennow::testing
