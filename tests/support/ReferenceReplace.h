#pragma once
// A deliberately literal implementation of the replacement rule, step by
// step as it is written down: slow, obviously right, and the yardstick the
// real ReplaceAll is compared against.

#include <string>
#include <utility>
#include <vector>

#include "AnsiCodePage.h"

namespace quennow::testing {

inline std::string ReferenceReplaceAll(const AnsiLeadByteSet& lead, const std::string& source,
                                       const std::string& search, const std::string& replacement) {
  std::string result;
  std::string rest = source;
  while (!rest.empty()) {
    // Find the first occurrence in the rest.
    std::size_t found = std::string::npos;
    if (!search.empty() && rest[0] != '\0') {
      const std::size_t region = rest.find('\0') == std::string::npos ? rest.size() : rest.find('\0');
      std::size_t start = 0;
      for (;;) {
        std::size_t p = std::string::npos;
        for (std::size_t q = start; q + search.size() <= region; ++q) {
          if (rest.compare(q, search.size(), search) == 0) {
            p = q;
            break;
          }
        }
        if (p == std::string::npos) break;
        std::size_t k = 0;
        for (std::size_t j = p; j > 0 && lead.Contains(static_cast<unsigned char>(rest[j - 1])); --j) ++k;
        if (p == 0 || k % 2 == 0) {
          found = p;
          break;
        }
        start = p + 1;
      }
    }
    if (found == std::string::npos) {
      result += rest;
      break;
    }
    result += rest.substr(0, found);
    result += replacement;
    rest = rest.substr(found + search.size());
  }
  return result;
}

}  // namespace quennow::testing

namespace quennow::testing {

// A text as its characters, each the bytes it has in one encoding, so that
// a match can only ever take whole characters.
using Characters = std::vector<std::string>;

struct ReferenceTableResult {
  std::string text;
  std::vector<std::size_t> counts;  // of each pair
};

// Several pairs at once, literally: from the first character on, the
// longest search text that matches there is replaced and the characters
// behind it come next; where none matches, the character is kept. A NUL
// character ends the search: it and everything behind it stay as they are.
inline ReferenceTableResult ReferenceReplaceByTable(const Characters& text,
                                                    const std::vector<std::pair<Characters, std::string>>& pairs,
                                                    const std::string& nul) {
  ReferenceTableResult result;
  result.counts.assign(pairs.size(), 0);
  std::size_t i = 0;
  for (; i < text.size() && text[i] != nul; ) {
    std::size_t best = pairs.size();
    for (std::size_t k = 0; k < pairs.size(); ++k) {
      const Characters& search = pairs[k].first;
      if (i + search.size() > text.size()) continue;
      bool same = true;
      for (std::size_t j = 0; j < search.size() && same; ++j) same = text[i + j] == search[j];
      if (same && (best == pairs.size() || search.size() > pairs[best].first.size())) best = k;
    }
    if (best == pairs.size()) {
      result.text += text[i++];
      continue;
    }
    result.text += pairs[best].second;
    ++result.counts[best];
    i += pairs[best].first.size();
  }
  for (; i < text.size(); ++i) result.text += text[i];
  return result;
}

}  // namespace quennow::testing
