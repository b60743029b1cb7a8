// The code-page converter on Windows: the system's own tables, through
// GetCPInfoExW, MultiByteToWideChar and WideCharToMultiByte.
//
// Windows converts some characters a page lacks into look-alikes ("best
// fit": U+00A5 YEN SIGN becomes A3A4, the full-width yen). Such a character
// is not in the page: it would not come back from the bytes. So a unit
// counts as encoded only when no default or best-fit character stood in and
// the bytes decode back to exactly that unit.

#include <windows.h>

#include <cwchar>

#include "CodePageConverter.h"
#include "Failure.h"
#include "FourByteForm.h"

namespace quennow {

struct CodePageConverter::Impl {
  UINT number = 0;
  std::string name;
  CPINFOEXW info{};
};

CodePageConverter::CodePageConverter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CodePageConverter::CodePageConverter(CodePageConverter&&) noexcept = default;
CodePageConverter& CodePageConverter::operator=(CodePageConverter&&) noexcept = default;
CodePageConverter::~CodePageConverter() = default;

CodePageConverter CodePageConverter::Open(int number) {
  auto impl = std::make_unique<Impl>();
  impl->number = static_cast<UINT>(number);
  impl->name = "Windows code page " + std::to_string(number);
  // CP_ACP and its kin are aliases, not pages: a number names one page.
  const bool alias = number == CP_ACP || number == CP_OEMCP || number == CP_MACCP || number == CP_THREAD_ACP;
  if (number <= 0 || alias || !::GetCPInfoExW(impl->number, 0, &impl->info)) {
    throw Failure("Unknown code page: Windows has no code page " + std::to_string(number));
  }
  // GB18030's four-byte forms have tables of their own (AnsiCodePage.h).
  const UINT longest = number == kGb18030CodePage ? 4 : 2;
  if (impl->info.MaxCharSize > longest) {
    throw Failure("Unsupported code page " + std::to_string(number) +
                  ": only single- and double-byte code pages can be used");
  }
  return CodePageConverter(std::move(impl));
}

const std::string& CodePageConverter::Name() const { return impl_->name; }

bool CodePageConverter::IsLeadByte(unsigned char b) {
  // GB18030 is no double-byte page to Windows, which lists no lead bytes
  // for it: every character of two or four bytes begins with 81..FE.
  if (impl_->number == kGb18030CodePage) return IsFourByteLead(b);
  // Ranges of lead bytes as pairs of bounds, ended by a pair of zeros.
  const BYTE* ranges = impl_->info.LeadByte;
  for (int i = 0; i + 1 < MAX_LEADBYTES && (ranges[i] != 0 || ranges[i + 1] != 0); i += 2) {
    if (b >= ranges[i] && b <= ranges[i + 1]) return true;
  }
  return false;
}

DecodedSequence CodePageConverter::DecodeFirst(const char* bytes, int length) {
  DecodedSequence decoded;
  wchar_t units[4];
  const int exact = ::MultiByteToWideChar(impl_->number, MB_ERR_INVALID_CHARS, bytes, length, units, 4);
  if (exact == 1) {
    decoded.consumed = length;
    decoded.hasUnit = true;
    decoded.unit = static_cast<char16_t>(units[0]);
    decoded.character = true;
    return decoded;
  }
  // No character: what the system substitutes, and whether it took the
  // two bytes as one sequence or the first alone.
  const int lenient = ::MultiByteToWideChar(impl_->number, 0, bytes, length, units, 4);
  decoded.consumed = lenient >= 2 ? 1 : length;
  decoded.hasUnit = lenient >= 1;
  decoded.unit = lenient >= 1 ? static_cast<char16_t>(units[0]) : u'\0';
  return decoded;
}

bool CodePageConverter::EncodeExactly(std::u16string_view codePoint, std::string& bytes) {
  const auto* units = reinterpret_cast<const wchar_t*>(codePoint.data());
  const int count = static_cast<int>(codePoint.size());
  char out[16];
  BOOL usedDefault = FALSE;
  // GB18030 takes no flag but WC_ERR_INVALID_CHARS, and no default-character
  // report; it has a form for everything, and the reading back below still
  // refuses any substitute.
  const bool gb18030 = impl_->number == kGb18030CodePage;
  const int n = ::WideCharToMultiByte(impl_->number, gb18030 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS, units,
                                      count, out, sizeof out, nullptr, gb18030 ? nullptr : &usedDefault);
  if (n <= 0 || usedDefault) return false;
  wchar_t back[8];
  const int m = ::MultiByteToWideChar(impl_->number, MB_ERR_INVALID_CHARS, out, n, back, 8);
  if (m != count || std::wmemcmp(back, units, static_cast<std::size_t>(count)) != 0) return false;
  bytes.assign(out, static_cast<std::size_t>(n));
  return true;
}

}  // namespace quennow
