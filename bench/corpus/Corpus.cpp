#include "Corpus.h"

#include <random>
#include <set>

namespace quennow::bench {

std::string ChineseGbkText(std::size_t bytes, std::size_t markerEvery, std::uint32_t seed) {
  std::mt19937 rng(seed);
  // Level-1 hanzi of GB 2312 (the common characters): rows B0..D7, cells A1..FE.
  std::uniform_int_distribution<int> row(0xB0, 0xD7), cell(0xA1, 0xFE), kind(0, 99);
  static const char* const words[] = {"Qt", "ICU", "2026", "OK", "v1.0", "data"};
  std::string text;
  text.reserve(bytes + 64);
  std::size_t nextMarker = markerEvery;
  while (text.size() < bytes) {
    const int k = kind(rng);
    if (markerEvery != 0 && text.size() >= nextMarker) {
      text += kMarkerGbk;
      nextMarker += markerEvery;
    } else if (k < 88) {
      const int r = row(rng);
      int c = r == 0xD7 ? 0xA1 + cell(rng) % 0x59 : cell(rng);  // D7FA.. are empty
      // No second byte equals the marker's first byte, so the marker never
      // occurs astride two characters: byte-wise tools (sed) and Quennow then
      // replace the same occurrences, and their outputs can be compared.
      if (c == static_cast<unsigned char>(kMarkerGbk[0])) ++c;
      text += static_cast<char>(r);
      text += static_cast<char>(c);
    } else if (k < 94) {
      text += k % 2 ? "\xA3\xAC" : "\xA1\xA3";  // ， and 。
    } else if (k < 98) {
      text += ' ';
      text += words[static_cast<std::size_t>(k) % 6];
      text += ' ';
    } else {
      text += "\r\n";
    }
  }
  return text;
}

std::vector<std::string> GbkWordsIn(const std::string& text, std::size_t count, std::size_t characters) {
  std::vector<std::string> words;
  std::set<std::string> seen;
  const std::size_t step = text.size() / (count + 1) + 1;
  std::size_t next = 0;
  // Walked a character at a time, so that a word starts on a character.
  for (std::size_t p = 0; p + 2 * characters <= text.size() && words.size() < count;) {
    const bool lead = static_cast<unsigned char>(text[p]) >= 0x81;
    if (p >= next) {
      bool wide = true;
      // Hanzi only (GB 2312 rows B0..F7), no punctuation: words of a glossary.
      for (std::size_t c = 0; c < characters && wide; ++c) {
        const auto row = static_cast<unsigned char>(text[p + 2 * c]);
        wide = row >= 0xB0 && row <= 0xF7;
      }
      std::string word = text.substr(p, 2 * characters);
      if (wide && seen.insert(word).second) {
        words.push_back(std::move(word));
        next = p + step;
      }
    }
    p += lead ? 2 : 1;
  }
  return words;
}

}  // namespace quennow::bench
