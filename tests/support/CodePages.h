#pragma once
// The code pages the tests run under, opened once per test program.

#include "AnsiCodePage.h"

namespace quennow::testing {

inline const AnsiCodePage& Gbk() {
  static const AnsiCodePage page = AnsiCodePage::Open(936);
  return page;
}

// GB18030: the double-byte characters and four-byte ones besides.
inline const AnsiCodePage& Gb18030() {
  static const AnsiCodePage page = AnsiCodePage::Open(54936);
  return page;
}

// A single-byte page: no lead bytes, so every byte-exact match counts.
inline const AnsiCodePage& Latin() {
  static const AnsiCodePage page = AnsiCodePage::Open(1252);
  return page;
}

}  // namespace quennow::testing
