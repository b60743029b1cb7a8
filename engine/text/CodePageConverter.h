#pragma once
// The system's own converter between one code page and UTF-16: the one place
// that knows which library converts. AnsiCodePage asks it while building its
// tables, and for the few inputs the tables cannot answer (characters outside
// the Basic Multilingual Plane). ICU on Linux (CodePageConverterIcu.cpp); the
// Win32 API on Windows (CodePageConverterWin32.cpp), so that the program uses
// exactly the table of the Windows it runs on.
//
// One object is used by one thread at a time.

#include <memory>
#include <string>
#include <string_view>

namespace quennow {

// GB18030, China's standard character set: a double-byte page with
// four-byte characters besides, for everything else in Unicode.
inline constexpr int kGb18030CodePage = 54936;
// GBK, the default; Big5, traditional Chinese, which GBK misreads.
inline constexpr int kGbkCodePage = 936;
inline constexpr int kBig5CodePage = 950;

// How the converter reads the bytes at the start of a short text.
struct DecodedSequence {
  int consumed = 1;         // bytes it takes as one sequence (1 or 2; up to 4 on GB18030)
  bool hasUnit = false;     // whether the sequence gives a unit (it gives at most one)
  char16_t unit = 0;        // that unit, a substitute where `character` is false
  bool character = false;   // exactly these bytes are one character of the page
};

class CodePageConverter {
 public:
  // Throws Failure when the system has no such code page, or it needs more
  // than two bytes for a character (GB18030 excepted).
  static CodePageConverter Open(int number);

  CodePageConverter(CodePageConverter&&) noexcept;
  CodePageConverter& operator=(CodePageConverter&&) noexcept;
  ~CodePageConverter();

  // The converter's name, for messages and for tests that compare with it.
  const std::string& Name() const;

  // Whether `b` begins a double-byte character.
  bool IsLeadByte(unsigned char b);

  // The first sequence of `bytes` (1 to 4 of them), decoded as a text of
  // just those bytes with the converter's own substitution rule.
  DecodedSequence DecodeFirst(const char* bytes, int length);

  // The bytes of one code point (one unit, or a surrogate pair) when the
  // page holds exactly that character; false when it lacks it, substitutes
  // a look-alike for it, or would write no bytes at all for it.
  bool EncodeExactly(std::u16string_view codePoint, std::string& bytes);

 private:
  struct Impl;
  explicit CodePageConverter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace quennow
