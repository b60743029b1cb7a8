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

// How many bytes the UTF-8 character led by `lead` takes; 0 for a byte that
// leads none.
std::size_t FormLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC2) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF5) return 4;
  return 0;
}

}  // namespace

void UnmarkedTextCheck::CheckWhole(const char* s, std::size_t n) {
  // The pieces are cut on characters here, so the text is well-formed
  // exactly when each of them is.
  const Utf8Check check = CheckStrictUtf8(s, n);
  if (!check.wellFormed) {
    malformed_ = true;
    return;
  }
  if (check.firstNonAscii == n) return;
  if (anyNonAscii_) {
    moreNonAscii_ = true;
    return;
  }
  anyNonAscii_ = true;
  const std::size_t first = check.firstNonAscii;
  first_[0] = static_cast<unsigned char>(s[first]);
  first_[1] = static_cast<unsigned char>(s[first + 1]);  // a non-ASCII character has two bytes at least
  const std::size_t behind = first + FormLength(first_[0]);
  moreNonAscii_ = !AllAscii(s + behind, n - behind);
}

void UnmarkedTextCheck::Feed(const char* s, std::size_t n) {
  if (malformed_) return;
  std::size_t from = 0;
  if (pendingLength_ > 0) {
    // Completes the character the last piece ended in.
    const std::size_t length = FormLength(pending_[0]);
    while (pendingLength_ < length && from < n) pending_[pendingLength_++] = static_cast<unsigned char>(s[from++]);
    if (pendingLength_ < length) return;
    pendingLength_ = 0;
    CheckWhole(reinterpret_cast<const char*>(pending_), length);
    if (malformed_) return;
  }
  // Cuts in front of a character the end of the piece cuts through.
  std::size_t cut = n;
  for (std::size_t back = 1; back <= 3 && back <= n - from; ++back) {
    const auto b = static_cast<unsigned char>(s[n - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: the character starts further back
    if (FormLength(b) > back) cut = n - back;
    break;
  }
  CheckWhole(s + from, cut - from);
  if (malformed_) return;
  for (std::size_t i = cut; i < n; ++i) pending_[pendingLength_++] = static_cast<unsigned char>(s[i]);
}

TextEncoding UnmarkedTextCheck::Result(const AnsiCodePage& page) const {
  // A character cut by the end of the text is malformed too.
  if (malformed_ || pendingLength_ > 0 || !anyNonAscii_) return TextEncoding::CodePage;
  if (first_[0] < 0xE0 && !moreNonAscii_ && IsDoubleByteCharacter(page, reinterpret_cast<const char*>(first_))) {
    return TextEncoding::CodePage;
  }
  return TextEncoding::Utf8;
}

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
