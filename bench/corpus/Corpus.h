#pragma once
// Deterministic text corpora for benchmarks: ordinary simplified-Chinese prose
// in GBK, with ASCII words, punctuation and line ends, and a marker word that
// can be planted sparsely or densely as the text to replace.

#include <cstdint>
#include <string>

namespace quennow::bench {

// The word planted as the search text ("旧版", old version) and its replacement ("新版").
inline const std::string kMarkerGbk = "\xBE\xC9\xB0\xE6";
inline const std::string kReplacementGbk = "\xD0\xC2\xB0\xE6";

// About `bytes` bytes of GBK prose. Every `markerEvery` bytes (0: never) the
// marker word is planted at a character boundary.
std::string ChineseGbkText(std::size_t bytes, std::size_t markerEvery, std::uint32_t seed = 1);

}  // namespace quennow::bench
