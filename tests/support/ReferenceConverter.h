#pragma once
// The system's converter used as a whole-text reference, told to refuse
// instead of substituting: ICU on Linux, the Win32 API on Windows. The
// engine's tables are built from the same converter one character at a time;
// these check them against its whole-text conversions. On 936 and GB18030
// the reference reads the codes of PrivateUsePairs.h as the program does
// (936 refuses them; GB18030 reads and writes them as revised in 2022):
// the table itself is checked against the C library (PrivateUsePairsTest).

#include <optional>
#include <string>

#include "AnsiCodePage.h"
#include "PrivateUsePairs.h"

#ifdef _WIN32
#include <windows.h>

#include <cwchar>
#else
#include <unicode/ucnv.h>

#include <memory>
#endif

namespace quennow::testing {

#ifndef _WIN32
struct IcuConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
#endif

// The units of `bytes`, or nothing when anything in them is no character.
inline std::optional<std::u16string> SystemDecode(const AnsiCodePage& page, const std::string& bytes) {
  std::u16string units(bytes.size() * 2 + 4, u'\0');
  if (bytes.empty()) return std::u16string();
#ifdef _WIN32
  const int n = ::MultiByteToWideChar(static_cast<UINT>(page.Number()), MB_ERR_INVALID_CHARS, bytes.data(),
                                      static_cast<int>(bytes.size()), reinterpret_cast<wchar_t*>(units.data()),
                                      static_cast<int>(units.size()));
  if (n <= 0) return std::nullopt;
#else
  UErrorCode error = U_ZERO_ERROR;
  std::unique_ptr<UConverter, IcuConverterCloser> c(ucnv_open(page.ConverterName().c_str(), &error));
  ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
  const int32_t n = ucnv_toUChars(c.get(), reinterpret_cast<UChar*>(units.data()), static_cast<int32_t>(units.size()),
                                  bytes.data(), static_cast<int32_t>(bytes.size()), &error);
  if (U_FAILURE(error)) return std::nullopt;
#endif
  units.resize(static_cast<std::size_t>(n));
  return units;
}

// The bytes of `units`, or nothing when the page lacks a character of them.
// On Windows a best-fit look-alike counts as lacking: only bytes that decode
// back to exactly `units` are the text.
inline std::optional<std::string> SystemEncode(const AnsiCodePage& page, const std::u16string& units) {
  if (units.empty()) return std::string();
  std::string bytes(units.size() * 4 + 4, '\0');
#ifdef _WIN32
  BOOL usedDefault = FALSE;
  // GB18030 takes no flag but WC_ERR_INVALID_CHARS, and no default-character report.
  const bool gb18030 = page.Number() == kGb18030CodePage;
  const int n = ::WideCharToMultiByte(static_cast<UINT>(page.Number()), gb18030 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS,
                                      reinterpret_cast<const wchar_t*>(units.data()), static_cast<int>(units.size()),
                                      bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                      gb18030 ? nullptr : &usedDefault);
  if (n <= 0 || usedDefault) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(n));
  const std::optional<std::u16string> back = SystemDecode(page, bytes);
  if (!back || *back != units) return std::nullopt;
#else
  UErrorCode error = U_ZERO_ERROR;
  std::unique_ptr<UConverter, IcuConverterCloser> c(ucnv_open(page.ConverterName().c_str(), &error));
  ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
  const int32_t n = ucnv_fromUChars(c.get(), bytes.data(), static_cast<int32_t>(bytes.size()),
                                    reinterpret_cast<const UChar*>(units.data()),
                                    static_cast<int32_t>(units.size()), &error);
  if (U_FAILURE(error)) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(n));
#endif
  return bytes;
}

// The entry of PrivateUsePairs.h whose private-use unit is `unit` and that
// the page reads otherwise: any under 936, the moved ones under GB18030.
inline const PrivateUsePair* RereadPrivateUse(const AnsiCodePage& page, char32_t unit) {
  if (page.Number() != kGbkCodePage && page.Number() != kGb18030CodePage) return nullptr;
  for (const PrivateUsePair& p : PrivateUsePairs()) {
    if (p.privateUse == unit && (page.Number() == kGbkCodePage || p.moved)) return &p;
  }
  return nullptr;
}

// The units of `bytes`, or nothing when anything in them is no character.
inline std::optional<std::u16string> ReferenceDecode(const AnsiCodePage& page, const std::string& bytes) {
  const auto units = SystemDecode(page, bytes);
  if (!units) return units;
  std::u16string out;
  for (const char16_t unit : *units) {
    const PrivateUsePair* p = RereadPrivateUse(page, unit);
    if (p == nullptr) {
      out += unit;
    } else if (page.Number() == kGbkCodePage) {
      return std::nullopt;
    } else {
      if (p->character < 0x10000) {
        out += static_cast<char16_t>(p->character);
      } else {
        out += static_cast<char16_t>(0xD800 + ((p->character - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((p->character - 0x10000) & 0x3FF));
      }
    }
  }
  return out;
}

// The bytes of `units`, or nothing when the page lacks a character of them.
inline std::optional<std::string> ReferenceEncode(const AnsiCodePage& page, const std::u16string& units) {
  if (page.Number() != kGb18030CodePage) return SystemEncode(page, units);
  std::string bytes;
  for (std::size_t i = 0; i < units.size();) {
    const bool pair = units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size();
    const std::size_t length = pair ? 2 : 1;
    const char32_t c = pair ? 0x10000 + ((units[i] - 0xD800) << 10) + (units[i + 1] - 0xDC00) : units[i];
    if (const PrivateUsePair* p = FindMovedCharacter(c)) {
      bytes += static_cast<char>(p->bytes >> 8);
      bytes += static_cast<char>(p->bytes & 0xFF);
    } else {
      const auto some = SystemEncode(page, units.substr(i, length));
      if (!some) return std::nullopt;
      bytes += *some;
    }
    i += length;
  }
  return bytes;
}

}  // namespace quennow::testing
