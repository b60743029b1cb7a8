#include "AnsiConversion.h"

#include <cstring>
#include <string>

#include "SystemCalls.h"
#include "Utf8Form.h"

namespace quennow {
namespace {

// Length of the run of bytes below 0x80 starting at s[i], eight at a time.
std::size_t AsciiRun(const unsigned char* s, std::size_t i, std::size_t n) {
  const std::size_t start = i;
  while (i + 8 <= n) {
    std::uint64_t word;
    std::memcpy(&word, s + i, 8);
    if (word & 0x8080808080808080ull) break;
    i += 8;
  }
  while (i < n && s[i] < 0x80) ++i;
  return i - start;
}

// Walks the text character by character as the converter would, handing each
// step's table entry to `visit`; ASCII runs go to `ascii` whole.
template <typename AsciiRunFn, typename StepFn>
void WalkAnsiText(const CodePageTables& t, const ByteText& text, AsciiRunFn ascii, StepFn visit) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = s[i];
    if (t.asciiIsIdentity && b < 0x80) {
      const std::size_t run = AsciiRun(s, i, n);
      ascii(i, run);
      i += run;
      continue;
    }
    // The position advances by branches, not by adding the looked-up count:
    // the branches are predicted, so the next character's lookup need not
    // wait for this one's to arrive from memory.
    if (!t.leadBytes.Contains(b)) {
      visit(t.single[b]);
      i += 1;
    } else if (i + 1 == n) {
      visit(t.leadAtEnd[b]);
      i += 1;
    } else {
      const DecodeStep& step = t.pairs[t.leadIndex[b] * 256u + s[i + 1]];
      visit(step);
      i += 2;
      if (step.Consumed() != 2) [[unlikely]] {
        // Keeps this a branch: a conditional move would make every step
        // wait for the previous lookup.
        asm volatile("");
        i -= 1;
      }
    }
  }
}

}  // namespace

ByteText AnsiTextToUtf8(const AnsiCodePage& page, const ByteText& text) {
  const CodePageTables& t = page.Tables();
  // One pass. Characters go to a small buffer that stays in the cache and
  // is appended in blocks; the result's room is reserved for the usual
  // growth of Chinese text (two bytes become three), so pages that are never
  // written are never touched, and rarer texts grow the result as needed.
  ByteText out;
  ReserveLargeText(out, text.size() + text.size() / 2 + 16);
  constexpr std::size_t kBlock = 64 * 1024;
  char block[kBlock + sizeof(DecodeStep)];
  std::size_t used = 0;
  auto flush = [&] {
    out.append(block, used);
    CheckTextLength(out.size());
    used = 0;
  };
  WalkAnsiText(
      t, text,
      [&](std::size_t at, std::size_t run) {
        if (used + run > kBlock) flush();
        if (run <= kBlock) {
          std::memcpy(block + used, text.data() + at, run);
          used += run;
        } else {
          out.append(text.data() + at, run);  // a long ASCII stretch goes straight in
          CheckTextLength(out.size());
        }
      },
      [&](const DecodeStep& step) {
        // One four-byte move; the byte after the form is overwritten next.
        std::memcpy(block + used, &step, sizeof step);
        used += step.Utf8Length();
        if (used >= kBlock) flush();
      });
  flush();
  return out;
}

ByteText Utf8TextToAnsi(const AnsiCodePage& page, ByteText text) {
  const CodePageTables& t = page.Tables();
  const std::size_t n = text.size();
  // Each form of one to three bytes gives one unit, and a unit takes at most
  // two bytes of the page: the result is never longer than twice the input.
  // On an ASCII-identical page a unit never takes more bytes than its form
  // (ASCII stays one byte; the rest take one or two for two or three), so
  // the result is written over the text as it is read, the written part
  // never overtaking the part still to be read: no second buffer of the
  // text's size is allocated and touched, which is most of the cost of a
  // large file.
  const bool inPlace = t.asciiIsIdentity;
  ByteText separate;
  if (!inPlace) ResizeLargeText(separate, 2 * n);
  char* const begin = inPlace ? text.data() : separate.data();
  char* o = begin;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  std::u16string surrogates;  // a run of surrogate halves waits for the converter
  auto flushSurrogates = [&] {
    if (surrogates.empty()) return;
    ByteText bytes;
    page.EncodeWithConverter(surrogates, bytes);
    std::memcpy(o, bytes.data(), bytes.size());
    o += bytes.size();
    surrogates.clear();
  };
  std::size_t i = 0;
  while (i < n) {
    if (t.asciiIsIdentity && s[i] < 0x80 && surrogates.empty()) {
      const std::size_t run = AsciiRun(s, i, n);
      if (o != text.data() + i) std::memmove(o, s + i, run);
      o += run;
      i += run;
      continue;
    }
    char16_t unit = 0;
    const int taken = DecodeUtf8Unit(s, i, n, unit);
    if (taken == 0) return ByteText();
    i += static_cast<std::size_t>(taken);
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      surrogates.push_back(unit);
      continue;
    }
    flushSurrogates();
    // Exactly the unit's bytes: in place, the byte behind them may be unread.
    const EncodeStep& step = t.encode[unit];
    o[0] = step.bytes[0];
    if (step.length == 2) o[1] = step.bytes[1];
    o += step.length;
  }
  flushSurrogates();
  ByteText& result = inPlace ? text : separate;
  result.resize(static_cast<std::size_t>(o - begin));
  return std::move(result);
}

bool IsConvertibleUtf8(const ByteText& text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = 0;
  while (i < text.size()) {
    char16_t unit;
    const int taken = DecodeUtf8Unit(s, i, text.size(), unit);
    if (taken == 0) return false;
    i += static_cast<std::size_t>(taken);
  }
  return true;
}

}  // namespace quennow
