#include "Utf8RunCheck.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Utf8RunBlocks.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUENNOW_RUN_CHECK_SSE2 1
#endif

namespace quennow {

// Bit i of each mask stands for byte i of a 64-byte block.
Utf8RunCheck::Masks Utf8RunCheck::MasksOf(const unsigned char* block) {
  Masks m;
  std::uint64_t high = 0;  // E0..FF and ASCII; ASCII is taken out below
#ifdef QUENNOW_RUN_CHECK_SSE2
  // Signed comparisons: 80..BF are -128..-65, E0..FF are -32..-1.
  const __m128i belowC0 = _mm_set1_epi8(static_cast<char>(0xC0));
  const __m128i aboveDF = _mm_set1_epi8(static_cast<char>(0xDF));
  const __m128i toE3 = _mm_set1_epi8(static_cast<char>(0x9D));  // E3..E9 become 80..86
  const __m128i below87 = _mm_set1_epi8(static_cast<char>(0x87));
  const __m128i lineFeed = _mm_set1_epi8('\n');
  for (int k = 0; k < 4; ++k) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k));
    const int shift = 16 * k;
    m.nonAscii |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(x))) << shift;
    m.continuation |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(x, belowC0))))
                      << shift;
    high |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(x, aboveDF)))) << shift;
    m.counted |= static_cast<std::uint64_t>(
                     static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(_mm_add_epi8(x, toE3), below87))))
                 << shift;
    m.newline |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, lineFeed))))
                 << shift;
  }
#else
  for (int i = 0; i < 64; ++i) {
    const unsigned char b = block[i];
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (b >= 0x80) m.nonAscii |= bit;
    if (b >= 0x80 && b < 0xC0) m.continuation |= bit;
    if (b >= 0xE0) high |= bit;
    if (b >= 0xE3 && b <= 0xE9) m.counted |= bit;
    if (b == '\n') m.newline |= bit;
  }
#endif
  m.threeByteLead = high & m.nonAscii;
  return m;
}

void Utf8RunCheck::Decide(const unsigned char* text, const Masks& block, std::uint64_t nextContinuation) {
  // The continuation bytes one and two places on, reaching into the next block.
  const std::uint64_t c1 = (block.continuation >> 1) | (nextContinuation << 63);
  const std::uint64_t c2 = (block.continuation >> 2) | (nextContinuation << 62);
  const std::uint64_t leads = block.nonAscii & ~block.continuation;
  // F0..FF are taken as three-byte leads: a four-byte form then has a
  // continuation byte too many, which ends a run, as it may (such
  // characters are rare in Chinese text).
  const std::uint64_t three = block.threeByteLead & c1 & c2;
  const std::uint64_t two = leads & ~block.threeByteLead & c1;
  const std::uint64_t covered = three | (three << 1) | (three << 2) | two | (two << 1) | coveredIn_;
  coveredIn_ = (three >> 62) | (three >> 63) | (two >> 63);
  // Bytes beyond ASCII that are no part of a well-formed character.
  const std::uint64_t breaks = block.nonAscii & ~covered;
  const std::uint64_t forms = three & block.counted;
  // Whole characters other than forms, which the line counts as it goes.
  const std::uint64_t characters = (three & ~block.counted) | two;
  // The bytes between forms and line feeds: a break ends a run and spoils
  // the line.
  const auto through = [&](std::uint64_t part) {
    if ((breaks & part) != 0) {
      run_ = 0;
      lineClean_ = false;
    } else if (lineClean_ && (characters & part) != 0) {
      CountOnLine(text, characters & part);
    }
  };
  // Forms and line feeds in the text's order, so that whichever finding
  // comes first in the text is the one kept, however the text is cut.
  std::uint64_t events = forms | block.newline;
  std::uint64_t behind = 0;  // bits of the bytes looked at
  while (events != 0) {
    const int at = std::countr_zero(events);
    const std::uint64_t bit = std::uint64_t{1} << at;
    through((bit - 1) & ~behind);
    behind = (bit - 1) | bit;
    events &= events - 1;
    if ((block.newline & bit) != 0) {
      EndLine(blockAt_ + static_cast<std::size_t>(at));
      if (found_) return;
      continue;
    }
    lineForms_ += lineClean_;
    ++run_;
    longest_ = std::max(longest_, run_);
    if (run_ >= kRun) {
      found_ = true;
      foundAt_ = blockAt_ + static_cast<std::size_t>(at);
      return;
    }
  }
  through(~behind);
}

void Utf8RunCheck::CountOnLine(const unsigned char* character, int length) {
  const unsigned char lead = character[0];
  if (length == 3 && lead >= 0xE3 && lead <= 0xE9) {
    ++lineForms_;
  } else if (length == 3 && lead == 0xEF && (character[1] == 0xBC || character[1] == 0xBD)) {
    ++lineFullWidth_;
  } else if (length == 2 && lead == 0xC2 && character[1] == 0xA0) {
    ++lineNoBreakSpaces_;
  } else {
    lineClean_ = false;  // other letters and signs: no telling
  }
}

void Utf8RunCheck::CountOnLine(const unsigned char* block, std::uint64_t bits) {
  for (; bits != 0 && lineClean_; bits &= bits - 1) {
    const unsigned char* character = block + std::countr_zero(bits);
    CountOnLine(character, *character >= 0xE0 ? 3 : 2);
  }
}

void Utf8RunCheck::EndLine(std::size_t at) {
  if (lineClean_ && (lineNoBreakSpaces_ > 0 || (lineForms_ > 0 && lineForms_ + lineFullWidth_ >= kLineMarks))) {
    found_ = true;
    foundAt_ = lineStart_;
    return;
  }
  lineStart_ = at + 1;
  lineClean_ = true;
  lineForms_ = lineFullWidth_ = lineNoBreakSpaces_ = 0;
}

const unsigned char* Utf8RunCheck::ReadLine(const unsigned char* from, const unsigned char* to) {
  // Reads up to two bytes past `to` for a character cut there.
  const unsigned char* p = from;
  while (p < to && lineClean_) {
#ifdef QUENNOW_RUN_CHECK_SSE2
    if (to - p >= 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const int stops = _mm_movemask_epi8(_mm_or_si128(x, _mm_cmpeq_epi8(x, _mm_set1_epi8('\n'))));
      if (stops == 0) {
        p += 16;
        continue;
      }
      p += std::countr_zero(static_cast<unsigned>(stops));
    }
#endif
    if (*p == '\n') return p;
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const int length = CharacterAt(p);
    if (length == 0) {
      lineClean_ = false;
    } else {
      CountOnLine(p, length);
      p += length;
    }
  }
  if (p >= to) return to;
  const auto* feed = static_cast<const unsigned char*>(std::memchr(p, '\n', static_cast<std::size_t>(to - p)));
  return feed != nullptr ? feed : to;
}

void Utf8RunCheck::AfterQuietBlocks(const unsigned char* from, const unsigned char* to, std::uint64_t coveredAtStart) {
  // In blocks the quick pass passes over no no-break space stands, and
  // every form is followed by a break on its line: a line that starts and
  // ends in them is no UTF-8 line. Only the line going on into them and the
  // one going on out of them can be; each is read up to its nearest line
  // feed, or up to what rules it out.
  if (lineClean_) {
    const std::size_t skip = (coveredAtStart & 2) != 0 ? 2 : coveredAtStart & 1;  // a mark's last bytes
    const unsigned char* first = ReadLine(from + skip, to);
    if (first == to) return;
    EndLine(blockAt_ + static_cast<std::size_t>(first - from));
    if (found_) return;
  }
  // The line going out, read back from the end as far as a line feed or a
  // byte that starts no mark (in code-page text, seldom far).
  const unsigned char* last = to - 1;
  const auto mayBeMark = [](unsigned char b) {
    return b < 0xC0 ? b != '\n' : b == 0xC2 || (b >= 0xE3 && b <= 0xE9) || b == 0xEF;
  };
  while (last > from && mayBeMark(*last)) --last;
  if (*last == '\n') {
    lineStart_ = blockAt_ + static_cast<std::size_t>(last - from) + 1;
    lineClean_ = true;
    lineForms_ = lineFullWidth_ = lineNoBreakSpaces_ = 0;
    ReadLine(last + 1, to);
  } else if (!mayBeMark(*last)) {
    lineClean_ = false;
  }
  // Otherwise no line feed in them: the line going in goes on, read above.
}

Utf8RunCheck::Utf8RunCheck() : quietBlocks_(QuietBlocksHere()) {
  static_assert(kBlock == kRunBlock && kAhead == kRunAhead);
}

void Utf8RunCheck::QuickPassWith(VectorForm form) {
  switch (form) {
    case VectorForm::Scalar:
      quietBlocks_ = &QuietBlocksScalar;
      break;
    case VectorForm::Sse2:
      quietBlocks_ = &QuietBlocksSse2;
      break;
    case VectorForm::Avx2:
      quietBlocks_ = &QuietBlocksAvx2;
      break;
  }
}

void Utf8RunCheck::Blocks(const unsigned char* text, std::size_t blocks) {
  while (blocks > 0 && !found_) {
    if (quietBlocks_ != nullptr && run_ == 0) {
      // Outside a run, blocks whose forms each stand alone make runs of one
      // and leave none going on: the byte that ends the last form's run may
      // stand in the next block, but in front of any form there. What the
      // block before covers of a block's first bytes changes nothing outside
      // a run, so it is not kept.
      bool forms = false;
      const std::size_t quiet = quietBlocks_(text, blocks, forms);
      if (forms) longest_ = std::max<std::size_t>(longest_, 1);
      if (quiet > 0) {
        const unsigned char* end = text + quiet * kBlock;
        AfterQuietBlocks(text, end, coveredIn_);
        if (found_) return;
        // A character whose lead is one or two bytes in front of the end
        // covers the next block's first bytes.
        coveredIn_ = (CharacterAt(end - 1) == 3 ? 3u : CharacterAt(end - 1) == 2 ? 1u : 0u) |
                     (CharacterAt(end - 2) == 3 ? 1u : 0u);
      }
      text += quiet * kBlock;
      blocks -= quiet;
      blockAt_ += quiet * kBlock;
      if (blocks == 0) return;
    }
    const auto continuation = [text](std::size_t i) -> std::uint64_t { return (text[i] & 0xC0) == 0x80; };
    Decide(text, MasksOf(text), continuation(kBlock) | (continuation(kBlock + 1) << 1));
    blockAt_ += kBlock;
    text += kBlock;
    --blocks;
  }
}

void Utf8RunCheck::Feed(const char* s, std::size_t n) {
  const auto* u = reinterpret_cast<const unsigned char*>(s);
  constexpr std::size_t kWindow = kBlock + kAhead;
  while (tailLength_ > 0 && n > 0 && !found_) {
    const std::size_t take = std::min(n, kWindow - tailLength_);
    std::memcpy(tail_ + tailLength_, u, take);
    tailLength_ += take;
    u += take;
    n -= take;
    if (tailLength_ < kWindow) return;
    Blocks(tail_, 1);
    if (take >= kAhead) {
      // The bytes after the block are this piece's: go on in the piece.
      u -= kAhead;
      n += kAhead;
      tailLength_ = 0;
    } else {
      std::memmove(tail_, tail_ + kBlock, kAhead);
      tailLength_ = kAhead;
    }
  }
  if (tailLength_ > 0 || found_) return;
  if (n >= kWindow) {
    const std::size_t blocks = (n - kAhead) / kBlock;
    Blocks(u, blocks);
    if (found_) return;
    u += blocks * kBlock;
    n -= blocks * kBlock;
  }
  std::memcpy(tail_, u, n);
  tailLength_ = n;
}

void Utf8RunCheck::Finish() {
  // NUL bytes behind the end are ASCII: they neither make nor end a run,
  // and leave a character cut by the end short of its continuation bytes.
  while (tailLength_ > 0 && !found_) {
    std::memset(tail_ + tailLength_, 0, sizeof tail_ - tailLength_);
    Blocks(tail_, 1);
    const std::size_t left = tailLength_ > kBlock ? tailLength_ - kBlock : 0;
    std::memmove(tail_, tail_ + kBlock, kAhead);
    tailLength_ = left;
  }
  tailLength_ = 0;
  // The last line ends with the text.
  if (!found_) EndLine(blockAt_);
}

}  // namespace quennow
