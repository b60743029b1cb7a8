#pragma once
// Messages in the terminal's own character set: the program's texts are
// UTF-8, and a terminal under zh_CN.GBK shows them garbled.

#include <iconv.h>

#include <streambuf>
#include <string>
#include <string_view>

namespace quennow {

// The character set of the user's locale (nl_langinfo), when messages must
// be turned into it: empty for UTF-8, and for plain ASCII (the C locale,
// which says nothing of the terminal, keeps the UTF-8 it always had).
std::string MessageCharset();

// UTF-8 text into `charset` through iconv; a character the set lacks, or a
// byte that is not UTF-8, becomes \xHH for each of its bytes.
class CharsetConverter {
 public:
  explicit CharsetConverter(const std::string& charset);  // throws Failure if iconv lacks it
  ~CharsetConverter();
  CharsetConverter(const CharsetConverter&) = delete;
  CharsetConverter& operator=(const CharsetConverter&) = delete;

  std::string Convert(std::string_view utf8);

 private:
  iconv_t iconv_;
};

// A stream buffer that hands what is written to `target` in `charset`: put
// it under std::cerr. A character cut between two writes waits for its
// other bytes.
class CharsetStreamBuf : public std::streambuf {
 public:
  CharsetStreamBuf(std::streambuf* target, const std::string& charset) : target_(target), converter_(charset) {}
  ~CharsetStreamBuf() override { sync(); }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  std::streambuf* target_;
  CharsetConverter converter_;
  std::string pending_;
};

}  // namespace quennow
