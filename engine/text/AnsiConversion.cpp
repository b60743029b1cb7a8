#include "AnsiConversion.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

#include "ConversionBlocks.h"
#include "ConversionRefusal.h"
#include "FourByteForm.h"
#include "PrivateUsePairs.h"
#include "SystemCalls.h"
#include "Utf8Form.h"
#include "UserText.h"
#include "Utf8Validation.h"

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

// A step for a character beyond U+FFFF (a four-byte form of GB18030): its
// UTF-8 form has four bytes, one more than a DecodeStep holds. The walk's
// visitors take either.
struct SupplementaryStep {
  char utf8[4] = {};
  unsigned Utf8Length() const { return 4; }
  bool NoCharacter() const { return false; }
};

// Hands the four-byte character of GB18030 that begins at s[i] (a lead byte
// and a digit; `left` bytes from there) to `visit`, or, where those bytes
// are no character, a step that says so. Returns what `visit` returns.
template <typename StepFn>
bool VisitFourBytes(const CodePageTables& t, const unsigned char* s, std::size_t i, std::size_t left, StepFn& visit) {
  static constexpr DecodeStep kNone{{}, DecodeStep::kNoFourByteCharacter};
  if (left < 4 || !IsFourByteForm(s + i)) return visit(i, kNone);
  const std::uint32_t number = FourByteNumber(s + i);
  if (number < kFourByteBmpCount) return visit(i, t.fourBytes[number]);
  const char32_t c = SupplementaryOfNumber(number);
  if (c == 0) return visit(i, kNone);
  SupplementaryStep step;
  EncodeSupplementaryUtf8(c, step.utf8);
  return visit(i, step);
}

// Stands for the vector loops where there are none: takes nothing.
struct NoBlocks {
  std::size_t operator()(std::size_t at) const { return at; }
};

// Walks s[from..end) character by character as the converter would, handing
// each step's table entry and the position of its character to `visit`;
// ASCII runs go to `ascii` whole. `visit` takes a DecodeStep or a
// SupplementaryStep, and returns false to stop before the character is
// taken; the walk returns where it stopped (end when done). With `more`,
// the text goes on behind `end`: a lead byte just in front of it, or the
// start of a four-byte character it cuts, is not taken (the walk stops
// there). `blocks` may convert a stretch of characters first, wherever the
// walk is, and returns where it got to.
template <typename AsciiRunFn, typename StepFn, typename BlocksFn = NoBlocks>
std::size_t WalkAnsiText(const CodePageTables& t, const unsigned char* s, std::size_t from, std::size_t end,
                         AsciiRunFn ascii, StepFn visit, bool more = false, BlocksFn blocks = {}) {
  std::size_t i = from;
  while (i < end) {
    if constexpr (!std::is_same_v<BlocksFn, NoBlocks>) {
      i = blocks(i);
      if (i == end) break;
    }
    const unsigned char b = s[i];
    if (t.asciiIsIdentity && b < 0x80) {
      const std::size_t run = AsciiRun(s, i, end);
      ascii(i, run);
      i += run;
      continue;
    }
    // The position advances by branches, not by adding the looked-up count:
    // the branches are predicted, so the next character's lookup need not
    // wait for this one's to arrive from memory (BM_GbkToUtf8Pieces/Scalar).
    if (!t.leadBytes.Contains(b)) {
      if (!visit(i, t.single[b])) return i;
      i += 1;
    } else if (i + 1 == end) {
      if (more) return i;
      if (!visit(i, t.leadAtEnd[b])) return i;
      i += 1;
    } else {
      const DecodeStep& step = t.pairs[t.leadIndex[b] * 256u + s[i + 1]];
      if (step.NoCharacter()) [[unlikely]] {
        if (step.lengths == DecodeStep::kFourByteStart) {
          if (more && end - i < 4) return i;
          if (!VisitFourBytes(t, s, i, end - i, visit)) return i;
          i += 4;
          continue;
        }
        if (step.lengths == DecodeStep::kSupplementaryPair) {
          SupplementaryStep beyond;
          EncodeSupplementaryUtf8(step.Supplementary(), beyond.utf8);
          if (!visit(i, beyond)) return i;
          i += 2;
          continue;
        }
      }
      if (!visit(i, step)) return i;
      i += 2;
      if (step.Consumed() != 2) [[unlikely]] {
        // Keeps this a branch: a conditional move would make every step
        // wait for the previous lookup. After a compiler upgrade, time
        // quennow-engine-bench --benchmark_filter='Pieces/Scalar|TextToUtf8'
        // with and without the barrier to see whether it still pays.
        asm volatile("");
        i -= 1;
      }
    }
  }
  return end;
}

// Converts s[from..end) into `out`, and returns where it stopped: `end`, or
// the position of bytes that are no character of the page. Characters go to
// a small buffer that stays in the cache and is appended in blocks; the
// result's room is reserved for the usual growth of Chinese text, so pages
// that are never written are never touched, and rarer texts grow the result
// as needed.
//
// With `kBlocks`, `pairs` converts the common characters a block at a time
// wherever it can, and the walk takes only what it leaves.
template <bool kBlocks = false>
std::size_t ConvertIntoNewText(const CodePageTables& t, const unsigned char* s, std::size_t from, std::size_t end,
                               ByteText& out, bool more = false, PairsToUtf8Fn pairs = nullptr) {
  out.reserve(out.size() + Utf8Room(end - from));
  constexpr std::size_t kBlock = 64 * 1024;
  // Behind the block: a step's four-byte move, or a vector loop's stores.
  char block[kBlock + kBlockOverrun];
  std::size_t used = 0;
  auto flush = [&] {
    out.append(block, used);
    CheckTextLength(out.size());
    used = 0;
  };
  const auto ascii = [&](std::size_t at, std::size_t run) {
    if (used + run > kBlock) flush();
    if (run <= kBlock) {
      std::memcpy(block + used, s + at, run);
      used += run;
    } else {
      out.append(reinterpret_cast<const char*>(s) + at, run);  // a long ASCII stretch goes straight in
      CheckTextLength(out.size());
    }
  };
  const auto visit = [&](std::size_t, const auto& step) {
    if (step.NoCharacter()) [[unlikely]] return false;
    // One four-byte move; the byte after the form is overwritten next.
    std::memcpy(block + used, &step, sizeof step);
    used += step.Utf8Length();
    if (used >= kBlock) flush();
    return true;
  };
  std::size_t stopped = 0;
  if constexpr (kBlocks) {
    const auto blocks = [&](std::size_t at) {
      // Room enough for a call to be worth it; two bytes become at most three.
      constexpr std::size_t kWorthwhile = 4096;
      if (kBlock - used < kWorthwhile) flush();
      const std::size_t input = std::min(end - at, (kBlock - used) / 3 * 2);
      const BlockProgress done = pairs(t, s + at, input, block + used);
      used += done.written;
      return at + done.read;
    };
    stopped = WalkAnsiText(t, s, from, end, ascii, visit, more, blocks);
  } else {
    stopped = WalkAnsiText(t, s, from, end, ascii, visit, more);
  }
  flush();
  return stopped;
}

// The vector loop of `form` for code-page text to UTF-8, or null where the
// form or the page has none.
PairsToUtf8Fn PairsToUtf8For(VectorForm form, const CodePageTables& t) {
  if (!t.asciiIsIdentity || !t.leadsInOneRange || !VectorFormSupported(form)) return nullptr;
#if defined(__x86_64__) && defined(__SSE2__)
  if (form == VectorForm::Sse2) return PairsToUtf8Sse2;
  if (form == VectorForm::Avx2) return PairsToUtf8Avx2;
#endif
  return nullptr;
}

FormsToAnsiFn FormsToAnsiFor(VectorForm form, const CodePageTables& t) {
  // The loops write one or two bytes per character, not GB18030's four.
  if (!t.asciiIsIdentity || t.leadBytes.FourByteForms() || !VectorFormSupported(form)) return nullptr;
#if defined(__x86_64__) && defined(__SSE2__)
  // An AVX2 loop (a gather of eight entries per 24 bytes) measured slower
  // than this one, whose loads of single entries run side by side anyway.
  if (form == VectorForm::Sse2 || form == VectorForm::Avx2) return FormsToAnsiSse2;
#endif
  return nullptr;
}

// ConvertIntoNewText with the vector loop of `form`, where there is one.
std::size_t ConvertIntoNewTextWith(VectorForm form, const CodePageTables& t, const unsigned char* s,
                                   std::size_t from, std::size_t end, ByteText& out, bool more = false) {
  const PairsToUtf8Fn pairs = PairsToUtf8For(form, t);
  if (pairs == nullptr) return ConvertIntoNewText(t, s, from, end, out, more);
  return ConvertIntoNewText<true>(t, s, from, end, out, more, pairs);
}

// Refuses the bytes at s[at..end) that are no character. `converted` is the
// UTF-8 of everything in front of them, which gives the line and column.
[[noreturn]] void RefuseAnsiBytes(const CodePageTables& t, const unsigned char* s, std::size_t at, std::size_t end,
                                  const ByteText& converted, TextPosition start = {}) {
  // A lead byte is shown with the byte it could not pair with (81 30 is how
  // a GB18030 four-byte character starts), unless that is a control such as
  // a line feed: the lone lead byte is then all there is to see. On GB18030
  // a whole four-byte form that is no character is shown whole.
  const bool paired = t.leadBytes.Contains(s[at]) && at + 1 < end && s[at + 1] >= 0x20 && s[at + 1] != 0x7F;
  const bool fourBytes = paired && t.leadBytes.FourByteForms() && end - at >= 4 && IsFourByteForm(s + at);
  const std::size_t n = fourBytes ? 4 : paired ? 2 : 1;
  const std::string bytes = (n == 1 ? "byte " : "bytes ") + HexBytes(reinterpret_cast<const char*>(s) + at, n) +
                            " " + AtPosition(Continued(start, PositionAfterUtf8(converted.data(), converted.size())));
  // Code page 936 has these bytes, but only as a private-use stand-in for
  // what GB18030 reads there.
  const PrivateUsePair* gb18030 = t.number == kGbkCodePage && n == 2 ? FindPrivateUsePair(s[at], s[at + 1]) : nullptr;
  if (gb18030 != nullptr) {
    throw ConversionRefused(bytes + " are " + NamedCharacter(gb18030->character) +
                            " in GB18030 and a private-use character in code page " + std::to_string(t.number));
  }
  throw ConversionRefused(bytes + (n == 1 ? " is" : " are") + " no character of code page " +
                          std::to_string(t.number));
}

}  // namespace

std::size_t Utf8Room(std::size_t size) { return size + size / 2 + 16; }

ByteText AnsiTextToUtf8(const AnsiCodePage& page, ByteText text) {
  const CodePageTables& t = page.Tables();
  const std::size_t n = text.size();
  const std::size_t room = Utf8Room(n);
  if (n == 0 || text.capacity() < room) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    ByteText out;
    const std::size_t stopped = ConvertIntoNewTextWith(FastestVectorForm(), t, s, 0, n, out);
    if (stopped != n) RefuseAnsiBytes(t, s, stopped, n, out);
    return out;
  }
  // In the text's own room: the text moves to the back of it and the result
  // is written from the front, behind the part still to be read. Two bytes
  // become at most three, so for Chinese text the writing never catches up;
  // a text that grows faster (single bytes becoming three) may, and the rest
  // of it is then converted into a new text. Only the room the result fills
  // anyway is touched, not a second buffer: for a large file that is most
  // of the cost.
  text.resize(room);
  char* d = text.data();
  const auto* s = reinterpret_cast<const unsigned char*>(d);
  const std::size_t from = room - n;
  std::memmove(d + from, d, n);
  std::size_t written = 0;
  bool refused = false;
  const std::size_t stopped = WalkAnsiText(
      t, s, from, room,
      [&](std::size_t at, std::size_t run) {
        std::memmove(d + written, d + at, run);
        written += run;
      },
      [&](std::size_t at, const auto& step) {
        if (step.NoCharacter()) [[unlikely]] {
          refused = true;
          return false;
        }
        // The bytes written must end before the character's second byte.
        if (written + sizeof step > at + 1) return false;
        std::memcpy(d + written, &step, sizeof step);
        written += step.Utf8Length();
        return true;
      });
  if (stopped == room) {
    CheckTextLength(written);
    text.resize(written);
    return text;
  }
  ByteText rest;
  const std::size_t restStopped = refused ? stopped : ConvertIntoNewText(t, s, stopped, room, rest);
  if (restStopped != room) {
    // The rest must not be overwritten by the message's text: take it apart first.
    ByteText source(d + restStopped, room - restStopped);
    text.resize(written);
    text.append(rest);
    RefuseAnsiBytes(t, reinterpret_cast<const unsigned char*>(source.data()), 0, source.size(), text);
  }
  text.resize(written);
  text.append(rest);
  CheckTextLength(text.size());
  return text;
}

namespace {

// Converts s[0..n) to `begin` (which may be s itself on an ASCII-identical
// page) and returns where the writing ended; `*taken` becomes the bytes
// read. With a `limit` below n, stops at the first character starting at or
// behind it (so that every character looked at, and the bytes behind it
// that decide what it is, lie in front of n).
//
// With `kBlocks`, `forms` converts the common characters a block at a time
// wherever it can (`begin` must then not overlap the text, and have room for
// kBlockOverrun bytes more), and the loop takes only what it leaves.
template <bool kBlocks = false>
char* Utf8ToAnsiInto(const AnsiCodePage& page, const char* text, std::size_t n, std::size_t limit, char* const begin,
                     TextPosition start, std::size_t* read, FormsToAnsiFn forms = nullptr) {
  const CodePageTables& t = page.Tables();
  char* o = begin;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  std::size_t i = 0;
  // The line and column come from the part converted so far, since in place
  // the text in front of i is already overwritten.
  auto refuse = [&](const std::string& what, const std::string& verb) {
    const TextPosition where =
        Continued(start, PositionAfterAnsi(t.leadBytes, begin, static_cast<std::size_t>(o - begin)));
    throw ConversionRefused(what + " " + AtPosition(where) + " " + verb);
  };
  auto refuseCharacter = [&](char32_t c) {
    refuse(NamedCharacter(c), "has no form in it");
  };
  while (i < limit) {
    if constexpr (kBlocks) {
      const BlockProgress done = forms(t, s + i, limit - i, o);
      i += done.read;
      o += done.written;
      if (i == limit) {
        // The loop below takes an ASCII run on past the limit: so must this.
        if (done.read != 0 && s[i - 1] < 0x80) {
          const std::size_t run = AsciiRun(s, i, n);
          std::memcpy(o, s + i, run);
          o += run;
          i += run;
        }
        break;
      }
    }
    if (t.asciiIsIdentity && s[i] < 0x80) {
      const std::size_t run = AsciiRun(s, i, n);
      if (o != text + i) std::memmove(o, s + i, run);
      o += run;
      i += run;
      continue;
    }
    // Strict UTF-8, marked or not: shortest forms only, no surrogate
    // halves, nothing above U+10FFFF. The program's own table would take
    // C0 AF as "/" and 80 80 as NUL, the classic ways past a filter.
    // The table's forms that are not strict: a lone continuation byte
    // (taken as a first byte), a unit below its form's least (overlong),
    // a surrogate half.
    static constexpr char16_t kLeast[4] = {0, 0, 0x80, 0x800};
    char16_t unit = 0;
    const unsigned char b = s[i];
    const int taken = b >= 0xF0 ? 0 : DecodeUtf8Unit(s, i, n, unit);
    if (taken == 0 || b < 0xC0 || unit < kLeast[taken] || (unit >= 0xD800 && unit <= 0xDFFF)) [[unlikely]] {
      if (StrictUtf8Length(s, i, n) == 4) {
        const auto c = static_cast<char32_t>(((b & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) |
                                             ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F));
        // A character beyond U+FFFF: only GB18030 holds them, in order.
        if (!t.leadBytes.FourByteForms()) refuseCharacter(c);
        const PrivateUsePair* moved =
            c >= kFirstMovedBeyondPlane && c <= kLastMovedBeyondPlane ? FindMovedCharacter(c) : nullptr;
        if (moved != nullptr) [[unlikely]] {
          // Two bytes since GB18030's revision of 2022 (PrivateUsePairs.h).
          o[0] = static_cast<char>(moved->bytes >> 8);
          o[1] = static_cast<char>(moved->bytes & 0xFF);
          o += 2;
          i += 4;
          continue;
        }
        FourByteFormOf(kFourByteSupplementaryStart + (c - 0x10000), o);
        o += 4;
        i += 4;
        continue;
      }
      if (b == 0xED && taken == 3) refuse(CharacterName(unit), "is a surrogate half");
      // A first byte is shown with the continuation bytes behind it; a lone
      // continuation byte alone.
      std::size_t length = 1;
      while (!IsUtf8Continuation(b) && length < 4 && i + length < n && IsUtf8Continuation(s[i + length])) {
        ++length;
      }
      refuse((length == 1 ? "byte " : "bytes ") + HexBytes(text + i, length),
             length == 1 ? "is no UTF-8 character" : "are no UTF-8 character");
    }
    const EncodeStep& step = t.encode[unit];
    if (!step.mapped) refuseCharacter(unit);
    i += static_cast<std::size_t>(taken);
    // Exactly the unit's bytes: in place, the byte behind them may be unread.
    o += step.WriteTo(o);
  }
  *read = i;
  return o;
}

// Utf8TextToAnsi on GB18030, where a two-byte form may become four bytes:
// not in place, and not into a buffer of twice the text's size either
// (filling that cost four times the conversion, BM_Utf8ToGb18030), but a
// piece at a time through a buffer that stays in the cache.
ByteText Utf8TextToFourBytePage(const AnsiCodePage& page, const ByteText& text) {
  constexpr std::size_t kPiece = 64 * 1024;
  const std::size_t n = text.size();
  ByteText out;
  out.reserve(n + n / 4);
  ByteText piece;
  TextPosition position;
  std::size_t at = 0;
  while (at < n) {
    const std::size_t length = std::min(kPiece, n - at);
    const std::size_t taken = Utf8PieceToAnsi(page, text.data() + at, length, at + length == n, position, piece);
    position = AdvanceAnsi(position, page.LeadBytes(), piece.data(), piece.size());
    out += piece;
    CheckTextLength(out.size());
    at += taken;
  }
  return out;
}

}  // namespace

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
  if (t.leadBytes.FourByteForms()) return Utf8TextToFourBytePage(page, text);
  const bool inPlace = t.asciiIsIdentity;
  ByteText separate;
  if (!inPlace) separate.resize(2 * n);
  char* const begin = inPlace ? text.data() : separate.data();
  std::size_t taken = 0;
  char* const o = Utf8ToAnsiInto(page, text.data(), n, n, begin, TextPosition{}, &taken);
  ByteText& result = inPlace ? text : separate;
  result.resize(static_cast<std::size_t>(o - begin));
  return std::move(result);
}

std::size_t AnsiPieceToUtf8(const AnsiCodePage& page, const char* piece, std::size_t n, bool last,
                            TextPosition start, ByteText& out, VectorForm form) {
  const CodePageTables& t = page.Tables();
  const auto* s = reinterpret_cast<const unsigned char*>(piece);
  out.clear();
  const std::size_t stopped = ConvertIntoNewTextWith(form, t, s, 0, n, out, !last);
  if (stopped == n) return n;
  // A lead byte at the end of a piece pairs with the next piece's first
  // byte; on GB18030 a lead byte and a digit there go on with its first two.
  if (!last && t.leadBytes.Contains(s[stopped]) &&
      stopped + t.leadBytes.CharacterLengthGoingOn(s + stopped, n - stopped) > n) {
    return stopped;
  }
  RefuseAnsiBytes(t, s, stopped, n, out, start);
}

std::size_t Utf8PieceToAnsi(const AnsiCodePage& page, const char* piece, std::size_t n, bool last,
                            TextPosition start, ByteText& out, VectorForm form) {
  // Four bytes decide the longest character; one starting closer to the
  // end waits for the next piece.
  constexpr std::size_t kLongest = 4;
  const std::size_t limit = last ? n : (n > kLongest ? n - kLongest : 0);
  // A unit takes at most two bytes of the page for the one to three bytes of
  // its form (GB18030: four for two to four); the vector loops may store a
  // little beyond.
  const std::size_t room = 2 * n + kBlockOverrun;
  if (out.size() < room) out.resize(room);
  std::size_t taken = 0;
  const FormsToAnsiFn forms = FormsToAnsiFor(form, page.Tables());
  char* const end = forms != nullptr
                        ? Utf8ToAnsiInto<true>(page, piece, n, limit, out.data(), start, &taken, forms)
                        : Utf8ToAnsiInto(page, piece, n, limit, out.data(), start, &taken);
  out.resize(static_cast<std::size_t>(end - out.data()));
  return taken;
}

}  // namespace quennow
