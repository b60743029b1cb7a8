#include "TextEncoding.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "ShortTextReading.h"
#include "Utf8Validation.h"

namespace quennow {
namespace {

// The two bytes at s are one character of a double-byte page.
bool IsDoubleByteCharacter(const AnsiCodePage& page, const char* s) {
  const auto lead = static_cast<unsigned char>(s[0]);
  if (!page.LeadBytes().Contains(lead)) return false;
  const CodePageTables& t = page.Tables();
  const DecodeStep& step = t.pairs[t.leadIndex[lead] * 256u + static_cast<unsigned char>(s[1])];
  return step.Consumed() == 2 && !step.NoCharacter();
}

// Whether the three-byte form at s is a character real text holds often
// enough to be believed alone: a CJK character (U+4E00..U+9FFF), CJK or
// full-width punctuation (U+3000..U+303F, U+FF00..U+FFEF), or the signs of
// English typesetting (U+2000..U+22FF: ’ — … “ ”, €, ™, ℃, arrows and
// operators). GBK reads the last as rare characters (What’s is 鈥檚).
bool IsCommonThreeByteForm(const unsigned char* s) {
  const char32_t c = static_cast<char32_t>(((s[0] & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x2000 && c <= 0x22FF);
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

void UnmarkedTextCheck::NoteDamage(const char* s, std::size_t at, std::size_t n, std::size_t offset,
                                   std::size_t& length) {
  const auto* u = reinterpret_cast<const unsigned char*>(s);
  length = 1;
  const auto continuation = [](unsigned char b) { return (b & 0xC0) == 0x80; };
  while (!continuation(u[at]) && length < 4 && at + length < n && continuation(u[at + length])) ++length;
  if (places_ == 0) {
    firstDamage_ = offset + at;
    damagedBytes_.assign(s + at, length);
  }
  // Bad bytes close together are one damaged place: a byte added inside a
  // character leaves its first byte and its last ones apart.
  constexpr std::size_t kNear = 3;
  if (places_ == 0 || offset + at > lastDamageEnd_ + kNear) {
    ++places_;
    placeBytes_ = 0;
  }
  placeBytes_ += length;
  longestPlace_ = std::max(longestPlace_, placeBytes_);
  lastDamageEnd_ = offset + at + length;
  badBytes_ += length;
}

void UnmarkedTextCheck::NoteCharacters(const unsigned char* s, std::size_t i, std::size_t n) {
  // Only while the text is short: behind that, one look at the run.
  if (nonAscii_ > kShortText) return;
  // s[0..i) is ASCII: a run left open by the last piece ends at s[0].
  if (lonely_.InRun() && i > 0) lonely_.End(s[0]);
  while (i < n && nonAscii_ <= kShortText) {
    if (s[i] < 0x80) {
      if (lonely_.InRun()) lonely_.End(s[i]);
      ++i;
      continue;
    }
    if (!lonely_.InRun()) lonely_.Start(i > 0 ? s[i - 1] : previous_);
    const std::size_t length = FormLength(s[i]);
    if (nonAscii_ == 0) {
      std::copy(s + i, s + i + length, firstForm_);
      awaitingAfterFirst_ = i + length == n;
      if (!awaitingAfterFirst_) afterFirst_ = s[i + length];
    }
    if (length == 2 && nonAscii_ < kShortText) {
      shortText_[nonAscii_] = static_cast<char32_t>(((s[i] & 0x1F) << 6) | (s[i + 1] & 0x3F));
    }
    lonely_.Add(length == 2 ? static_cast<char32_t>(((s[i] & 0x1F) << 6) | (s[i + 1] & 0x3F)) : 0);
    onlyTwoByteForms_ = onlyTwoByteForms_ && length == 2;
    ++nonAscii_;
    i += length;
  }
}

void UnmarkedTextCheck::CheckWhole(const char* s, std::size_t n, std::size_t offset) {
  // The pieces are cut on characters here, so the text is well-formed
  // exactly when each of them is.
  std::size_t from = 0;
  if (awaitingAfterFirst_ && n > 0) {
    afterFirst_ = static_cast<unsigned char>(s[0]);
    awaitingAfterFirst_ = false;
  }
  for (;;) {
    const Utf8Check check = CheckStrictUtf8(s + from, n - from);
    multiByte_ += check.multiByte;
    if (check.wellFormed && from == 0 && places_ == 0) {
      NoteCharacters(reinterpret_cast<const unsigned char*>(s), check.firstNonAscii, n);
      if (n > 0) previous_ = static_cast<unsigned char>(s[n - 1]);
    }
    if (check.wellFormed) return;
    std::size_t length = 0;
    NoteDamage(s, from + check.stop, n, offset, length);
    from += check.stop + length;
    if (Utf8Settled()) return;
  }
}

bool UnmarkedTextCheck::Settled() const { return Utf8Settled() && nuls_[0] + nuls_[1] == 0; }

void UnmarkedTextCheck::CountNuls(const char* s, std::size_t n) {
  std::size_t i = 0;
  if (nuls_[0] + nuls_[1] == 0) {
    // Text has none, nearly always: looked for many bytes at a time, and
    // only at its start. UTF-16 text with ASCII in it has them from its
    // first lines; a second look over a large UTF-8 file cost a tenth of
    // its first pass.
    const std::size_t probe = bytes_ < kNulProbe ? std::min(n, kNulProbe - bytes_) : 0;
    const void* nul = std::memchr(s, 0, probe);
    if (nul == nullptr) {
      bytes_ += n;
      return;
    }
    i = static_cast<std::size_t>(static_cast<const char*>(nul) - s) & ~std::size_t{1};
  }
  const std::size_t parity = bytes_ & 1;
  std::size_t even = 0;
  std::size_t odd = 0;
  for (; i + 1 < n; i += 2) {
    even += s[i] == 0;
    odd += s[i + 1] == 0;
  }
  if (i < n) even += s[i] == 0;
  // Counted from a start of the piece; the piece starts at an odd offset of
  // the text where `parity` is 1.
  nuls_[parity] += even;
  nuls_[parity ^ 1] += odd;
  bytes_ += n;
}

UnmarkedTextCheck::Utf16Order UnmarkedTextCheck::Utf16WithoutMark() const {
  // ASCII and Latin-1 characters are at least one in eight of the text, and
  // their NUL bytes come on one side only: a CJK character's low byte is 00
  // once in 256, and NUL bytes in other text fall on either side alike.
  const std::size_t units = bytes_ / 2;
  const auto pattern = [&](std::size_t side, std::size_t other) {
    return side >= 2 && side * 8 >= units && other * 8 <= side;
  };
  if (pattern(nuls_[1], nuls_[0])) return Utf16Order::LittleEndian;
  if (pattern(nuls_[0], nuls_[1])) return Utf16Order::BigEndian;
  return Utf16Order::None;
}

bool UnmarkedTextCheck::Utf8Settled() const {
  // In code-page text nearly every byte beyond ASCII is malformed UTF-8; a
  // damaged UTF-8 text has many well-formed characters for each bad byte.
  constexpr std::size_t kBadBytesToSettle = 16;
  return !toTheEnd_ && badBytes_ >= kBadBytesToSettle && multiByte_ < kCharactersPerBadByte * badBytes_;
}

void UnmarkedTextCheck::Feed(const char* s, std::size_t n) {
  CountNuls(s, n);
  if (Utf8Settled()) return;
  std::size_t from = 0;
  if (pendingLength_ > 0) {
    // Completes the character the last piece ended in.
    // Only continuation bytes belong to it: a first byte ends it (malformed)
    // and starts a character of its own, as in the text whole.
    const std::size_t length = FormLength(pending_[0]);
    while (pendingLength_ < length && from < n && (static_cast<unsigned char>(s[from]) & 0xC0) == 0x80) {
      pending_[pendingLength_++] = static_cast<unsigned char>(s[from++]);
    }
    if (pendingLength_ < length && from == n) {
      fed_ += n;
      return;
    }
    const std::size_t taken = pendingLength_;
    pendingLength_ = 0;
    CheckWhole(reinterpret_cast<const char*>(pending_), taken, fed_ + from - taken);
    if (Utf8Settled()) return;
  }
  // Cuts in front of a character the end of the piece cuts through.
  std::size_t cut = n;
  for (std::size_t back = 1; back <= 3 && back <= n - from; ++back) {
    const auto b = static_cast<unsigned char>(s[n - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: the character starts further back
    if (FormLength(b) > back) cut = n - back;
    break;
  }
  CheckWhole(s + from, cut - from, fed_ + from);
  fed_ += n;
  if (Utf8Settled()) return;
  for (std::size_t i = cut; i < n; ++i) pending_[pendingLength_++] = static_cast<unsigned char>(s[i]);
}

// A character cut by the end of the text is damage too, the last.
std::size_t UnmarkedTextCheck::FirstDamage() const { return places_ > 0 ? firstDamage_ : fed_ - pendingLength_; }

std::string UnmarkedTextCheck::DamagedBytes() const {
  return places_ > 0 ? damagedBytes_ : std::string(reinterpret_cast<const char*>(pending_), pendingLength_);
}

bool UnmarkedTextCheck::Damaged() const {
  const std::size_t bad = BadBytes();
  return bad > 0 && !Utf8Settled() && multiByte_ >= kLeastCharacters && multiByte_ >= kCharactersPerBadByte * bad;
}

bool UnmarkedTextCheck::Ambiguous() const {
  const std::size_t bad = BadBytes();
  // Fewer characters than kCharactersPerBadByte are a few GBK words as
  // often as damaged UTF-8.
  return bad > 0 && !Utf8Settled() && !Damaged() && multiByte_ >= kAmbiguousPerBadByte * bad &&
         multiByte_ >= kCharactersPerBadByte;
}

TextEncoding UnmarkedTextCheck::Result(const AnsiCodePage& page) const {
  // A character cut by the end of the text is malformed too.
  if (DamagedPlaces() > 0 || nonAscii_ == 0) return TextEncoding::CodePage;
  if (nonAscii_ == 1 && FormLength(firstForm_[0]) == 3 && afterFirst_ >= 0 &&
      std::isalnum(static_cast<unsigned char>(afterFirst_)) && !IsCommonThreeByteForm(firstForm_)) {
    // One three-byte form, not a common character or punctuation, with
    // a letter or digit behind it: GBK reads two characters there, the
    // second ending in that byte (類別 is EE 90 84 65, a private-use
    // character and "e" in UTF-8; 頁碼 a Hangul syllable and "a").
    const char second[2] = {static_cast<char>(firstForm_[2]), static_cast<char>(afterFirst_)};
    if (IsDoubleByteCharacter(page, reinterpret_cast<const char*>(firstForm_)) && IsDoubleByteCharacter(page, second)) {
      return TextEncoding::CodePage;
    }
  }
  if (nonAscii_ > kShortText || !onlyTwoByteForms_) return TextEncoding::Utf8;
  // Every two-byte form is also one double-byte character of the page (or
  // the page cannot read the text, and UTF-8 is all it can be).
  for (std::size_t i = 0; i < nonAscii_; ++i) {
    const char bytes[2] = {static_cast<char>(0xC0 | (shortText_[i] >> 6)), static_cast<char>(0x80 | (shortText_[i] & 0x3F))};
    if (!IsDoubleByteCharacter(page, bytes)) return TextEncoding::Utf8;
  }
  return PlausibleTwoByteReading(shortText_, nonAscii_) && !lonely_.Found() ? TextEncoding::Utf8
                                                                           : TextEncoding::CodePage;
}

std::optional<TextEncoding> EncodingOfMark(MarkKind mark, UnmarkedFiles unmarked) {
  switch (mark) {
    case MarkKind::MarkUtf16Le: return TextEncoding::Utf16Le;
    case MarkKind::MarkUtf8: return TextEncoding::Utf8;
    case MarkKind::MarkGb18030: return TextEncoding::CodePage;
    case MarkKind::MarkNone: break;
  }
  if (unmarked == UnmarkedFiles::CodePage) return TextEncoding::CodePage;
  return std::nullopt;
}

TextEncoding EncodingOf(const AnsiCodePage& page, MarkKind mark, const ByteText& text, UnmarkedFiles unmarked) {
  if (const auto known = EncodingOfMark(mark, unmarked)) return *known;
  UnmarkedTextCheck check;
  check.Feed(text.data(), text.size());
  return check.Result(page);
}

}  // namespace quennow
