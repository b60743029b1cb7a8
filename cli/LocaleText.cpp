#include "LocaleText.h"

#include <langinfo.h>

#include <cerrno>
#include <cstdio>

#include "Failure.h"

namespace quennow {
namespace {

// The bytes of the UTF-8 sequence that a lead byte begins (1 for a byte
// that begins none).
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  return 1;
}

std::string Escaped(std::string_view bytes) {
  std::string text;
  for (const unsigned char b : bytes) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02X", b);
    text += hex;
  }
  return text;
}

// How many bytes at the end of `text` begin a character that is not
// complete yet.
std::size_t IncompleteTail(const std::string& text) {
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto b = static_cast<unsigned char>(text[text.size() - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    return SequenceLength(b) > back ? back : 0;
  }
  return 0;
}

}  // namespace

std::string MessageCharset() {
  const char* codeset = ::nl_langinfo(CODESET);
  if (codeset == nullptr) return {};
  const std::string charset = codeset;
  if (charset == "UTF-8" || charset == "utf8" || charset == "ANSI_X3.4-1968" || charset == "ASCII") return {};
  return charset;
}

CharsetConverter::CharsetConverter(const std::string& charset) : iconv_(::iconv_open(charset.c_str(), "UTF-8")) {
  if (iconv_ == reinterpret_cast<iconv_t>(-1)) throw Failure("No conversion from UTF-8 to " + charset);
}

CharsetConverter::~CharsetConverter() { ::iconv_close(iconv_); }

std::string CharsetConverter::Convert(std::string_view utf8) {
  std::string result;
  char buffer[256];
  std::size_t at = 0;
  while (at < utf8.size()) {
    char* in = const_cast<char*>(utf8.data() + at);
    std::size_t inLeft = utf8.size() - at;
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t done = ::iconv(iconv_, &in, &inLeft, &out, &outLeft);
    const int error = errno;
    result.append(buffer, static_cast<std::size_t>(out - buffer));
    at = static_cast<std::size_t>(in - utf8.data());
    if (done != static_cast<std::size_t>(-1) || error == E2BIG) continue;
    // A character the set lacks, or bytes that are no character: shown by
    // their bytes, and the conversion goes on behind them.
    std::size_t length = SequenceLength(static_cast<unsigned char>(utf8[at]));
    if (length > utf8.size() - at) length = utf8.size() - at;
    result += Escaped(utf8.substr(at, length));
    at += length;
    ::iconv(iconv_, nullptr, nullptr, nullptr, nullptr);
  }
  return result;
}

CharsetStreamBuf::int_type CharsetStreamBuf::overflow(int_type c) {
  if (!traits_type::eq_int_type(c, traits_type::eof())) pending_ += traits_type::to_char_type(c);
  return traits_type::not_eof(c);
}

std::streamsize CharsetStreamBuf::xsputn(const char* s, std::streamsize n) {
  pending_.append(s, static_cast<std::size_t>(n));
  return n;
}

int CharsetStreamBuf::sync() {
  const std::size_t whole = pending_.size() - IncompleteTail(pending_);
  const std::string converted = converter_.Convert(std::string_view(pending_).substr(0, whole));
  pending_.erase(0, whole);
  if (target_->sputn(converted.data(), static_cast<std::streamsize>(converted.size())) !=
      static_cast<std::streamsize>(converted.size())) {
    return -1;
  }
  return target_->pubsync();
}

}  // namespace quennow
