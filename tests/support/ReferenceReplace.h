#pragma once
// A deliberately literal implementation of the replacement rule, step by
// step as it is written down: slow, obviously right, and the yardstick the
// real ReplaceAll is compared against.

#include <string>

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
