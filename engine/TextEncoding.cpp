#include "TextEncoding.h"

#include "Utf8Validation.h"

namespace quennow {
namespace {

bool AllAscii(const char* s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  }
  return true;
}

// The two bytes at s are one character of a double-byte page.
bool IsDoubleByteCharacter(const AnsiCodePage& page, const char* s) {
  const auto lead = static_cast<unsigned char>(s[0]);
  if (!page.LeadBytes().Contains(lead)) return false;
  const CodePageTables& t = page.Tables();
  const DecodeStep& step = t.pairs[t.leadIndex[lead] * 256u + static_cast<unsigned char>(s[1])];
  return step.Consumed() == 2 && !step.NoCharacter();
}

}  // namespace

TextEncoding EncodingOf(const AnsiCodePage& page, MarkKind mark, const ByteText& text, UnmarkedFiles unmarked) {
  if (mark == MarkKind::MarkUtf16Le) return TextEncoding::Utf16Le;
  if (mark == MarkKind::MarkUtf8) return TextEncoding::Utf8;
  if (unmarked == UnmarkedFiles::CodePage) return TextEncoding::CodePage;
  const Utf8Check check = CheckStrictUtf8(text.data(), text.size());
  if (!check.wellFormed || check.firstNonAscii == text.size()) return TextEncoding::CodePage;
  const std::size_t first = check.firstNonAscii;
  const bool singleTwoByteForm = static_cast<unsigned char>(text[first]) < 0xE0 &&
                                 AllAscii(text.data() + first + 2, text.size() - first - 2);
  if (singleTwoByteForm && IsDoubleByteCharacter(page, text.data() + first)) return TextEncoding::CodePage;
  return TextEncoding::Utf8;
}

}  // namespace quennow
