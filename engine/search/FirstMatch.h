#pragma once
// The first place `needle` occurs in text[0..n), or null: glibc's memmem
// where there is one (linear, and fast on long texts); elsewhere (Windows has
// no memmem) candidates by memchr checked with memcmp, handing over to
// Knuth-Morris-Pratt over the needle's failure function `border` where the
// checks grow costly. Both are linear: a naive search would take minutes on
// long periodic needles.

#include <cstddef>
#include <cstring>
#include <vector>

namespace quennow {

inline const char* FirstMatch(const char* text, std::size_t n, const char* needle, std::size_t m,
                              [[maybe_unused]] const std::vector<std::size_t>& border) {
#ifdef _WIN32
  if (m == 0) return text;
  if (m > n) return nullptr;
  // Usually a candidate from memchr and one memcmp settle it. Each memcmp is
  // charged its whole length; once those charges outgrow the text passed,
  // the rest goes to KMP, so the whole search stays linear.
  std::size_t i = 0;
  std::size_t charged = 0;
  while (charged <= 4 * i + 256) {
    const void* first = std::memchr(text + i, static_cast<unsigned char>(needle[0]), n - m + 1 - i);
    if (!first) return nullptr;
    i = static_cast<std::size_t>(static_cast<const char*>(first) - text);
    if (std::memcmp(text + i + 1, needle + 1, m - 1) == 0) return text + i;
    charged += m;
    if (++i > n - m) return nullptr;
  }
  // No match starts before i.
  std::size_t matched = 0;
  for (; i < n; ++i) {
    if (matched == 0) {
      const void* first = std::memchr(text + i, static_cast<unsigned char>(needle[0]), n - i);
      if (!first) return nullptr;
      i = static_cast<std::size_t>(static_cast<const char*>(first) - text);
    }
    const char c = text[i];
    while (matched > 0 && needle[matched] != c) matched = border[matched];
    if (needle[matched] == c) ++matched;
    if (matched == m) return text + i + 1 - m;
  }
  return nullptr;
#else
  return static_cast<const char*>(memmem(text, n, needle, m));
#endif
}

}  // namespace quennow
