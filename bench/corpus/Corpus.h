#pragma once
// Deterministic text corpora for benchmarks: ordinary simplified-Chinese prose
// in GBK, with ASCII words, punctuation and line ends, and a marker word that
// can be planted sparsely or densely as the text to replace.

#include <cstdint>
#include <string>
#include <vector>

namespace quennow::bench {

// The word planted as the search text ("旧版", old version) and its replacement ("新版").
inline const std::string kMarkerGbk = "\xBE\xC9\xB0\xE6";
inline const std::string kReplacementGbk = "\xD0\xC2\xB0\xE6";

// About `bytes` bytes of GBK prose. Every `markerEvery` bytes (0: never) the
// marker word is planted at a character boundary.
std::string ChineseGbkText(std::size_t bytes, std::size_t markerEvery, std::uint32_t seed = 1);

// `count` different words of `characters` double-byte characters each, as
// they stand in the GBK `text`, taken at even spaces through it: a
// glossary whose terms the text holds.
std::vector<std::string> GbkWordsIn(const std::string& text, std::size_t count, std::size_t characters);

}  // namespace quennow::bench
