#pragma once
// Real Chinese text from Debian packages, and what the encoding check makes
// of it: shared by the data test (tests/engine/text/RealTextTest.cpp, a sample
// read straight from the packages) and quennow-real-text (bench/engine,
// the whole corpus of bench/corpus/real-text-corpus.sh).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "AnsiCodePage.h"
#include "AnsiConversion.h"
#include "ConversionRefusal.h"
#include "TextEncoding.h"
#include "Utf8RunCheck.h"

namespace quennow::testing {

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The translations of a gettext catalogue (.mo): each message's msgstr, the
// header (the empty msgid's) left out.
inline std::vector<std::string> CatalogueMessages(const std::string& mo) {
  std::vector<std::string> messages;
  const auto word = [&](std::size_t at) {
    std::uint32_t w = 0;
    if (at + 4 <= mo.size()) std::memcpy(&w, mo.data() + at, 4);
    return w;
  };
  if (mo.size() < 28 || word(0) != 0x950412DEu) return messages;  // little-endian catalogues only
  const std::uint32_t count = word(8);
  const std::uint32_t originals = word(12);
  const std::uint32_t translations = word(16);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t originalLength = word(originals + 8 * i);
    const std::uint32_t length = word(translations + 8 * i);
    const std::uint32_t offset = word(translations + 8 * i + 4);
    if (originalLength == 0 || offset + static_cast<std::size_t>(length) > mo.size()) continue;
    // Plural forms are NUL-separated: each is a text of its own.
    std::string all(mo.data() + offset, length);
    for (std::size_t start = 0; start <= all.size();) {
      std::size_t end = all.find('\0', start);
      if (end == std::string::npos) end = all.size();
      if (end > start) messages.push_back(all.substr(start, end - start));
      start = end + 1;
    }
  }
  return messages;
}

// The fortunes of a fortune file: texts between lines holding "%".
inline std::vector<std::string> Fortunes(const std::string& file) {
  std::vector<std::string> fortunes;
  std::size_t start = 0;
  while (start < file.size()) {
    std::size_t end = file.find("\n%\n", start);
    if (end == std::string::npos) end = file.size();
    if (end > start) fortunes.push_back(file.substr(start, end - start));
    start = end + 3;
  }
  return fortunes;
}

inline bool HasNonAscii(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

inline UnmarkedTextCheck CheckedWhole(const std::string& text) {
  UnmarkedTextCheck check;
  check.Feed(text.data(), text.size());
  return check;
}

// What the check makes of whole files.
struct FileFigures {
  std::size_t utf8Files = 0, utf8Read = 0;          // UTF-8 files, read as UTF-8
  std::size_t gbkFiles = 0, gbkRead = 0;            // GBK files, read as GBK (not damaged)
  std::size_t damagedFiles = 0, damagedFound = 0;   // UTF-8 with a byte lost or added, refused as damaged
  std::size_t damagedRunFound = 0;                  // the others that a conversion refuses (Utf8RunCheck)
  std::size_t gbkUtf8Run = 0, longestGbkRun = 0;    // GBK files where Utf8RunCheck finds UTF-8; its longest run
  // GBK files with one UTF-8 line put in their middle, by how many
  // characters beyond ASCII the line holds (1-3, 4 and more), how many of
  // them Utf8RunCheck finds, and how many a conversion would write as wrong
  // text (neither found nor refused as bytes that are no GBK).
  std::size_t mixedShort = 0, mixedShortFound = 0, mixedShortWrong = 0;
  std::size_t mixedLong = 0, mixedLongFound = 0, mixedLongWrong = 0;
};

inline Utf8RunCheck RunCheckedWhole(const std::string& text) {
  Utf8RunCheck check;
  check.Feed(text.data(), text.size());
  check.Finish();
  return check;
}

// `utf8` files, their GBK copies and other GBK files in `gbk`; four
// damaged copies of each UTF-8 file (a byte lost or added at random; those
// still well-formed are not counted).
inline FileFigures MeasureFiles(const AnsiCodePage& page, const std::vector<std::string>& utf8,
                                const std::vector<std::string>& gbk) {
  FileFigures f;
  std::mt19937 random(21);
  for (const std::string& text : utf8) {
    ++f.utf8Files;
    f.utf8Read += CheckedWhole(text).Result(page) == TextEncoding::Utf8;
    for (int variant = 0; variant < 4; ++variant) {
      std::string damaged = text;
      const std::size_t at = random() % text.size();
      if (variant % 2 == 0) {
        damaged.erase(at, 1);
      } else {
        damaged.insert(at, 1, static_cast<char>(random() % 256));
      }
      const UnmarkedTextCheck check = CheckedWhole(damaged);
      if (check.DamagedPlaces() == 0) continue;
      ++f.damagedFiles;
      f.damagedFound += check.Damaged();
      f.damagedRunFound += !check.Damaged() && RunCheckedWhole(damaged).Found();
    }
  }
  std::vector<std::string> utf8Lines;
  for (const std::string& text : utf8) {
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      const std::string line = text.substr(start, end - start);
      if (std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        utf8Lines.push_back(line + "\n");
      }
      start = end + 1;
    }
  }
  for (const std::string& text : gbk) {
    const UnmarkedTextCheck check = CheckedWhole(text);
    ++f.gbkFiles;
    f.gbkRead += check.Result(page) == TextEncoding::CodePage && !check.Damaged();
    const Utf8RunCheck run = RunCheckedWhole(text);
    f.gbkUtf8Run += run.Found();
    f.longestGbkRun = std::max(f.longestGbkRun, run.Longest());
    if (utf8Lines.empty()) continue;
    const std::string& line = utf8Lines[f.gbkFiles % utf8Lines.size()];
    const std::size_t middle = text.find('\n', text.size() / 2);
    const std::size_t at = middle == std::string::npos ? text.size() : middle + 1;
    std::string mixed = text.substr(0, at) + (at > 0 && text[at - 1] != '\n' ? "\n" : "") + line + text.substr(at);
    std::size_t characters = 0;
    for (const char c : line) characters += static_cast<unsigned char>(c) >= 0xC0;
    const bool found = RunCheckedWhole(mixed).Found();
    bool wrong = !found;
    if (wrong) {
      try {
        (void)AnsiTextToUtf8(page, mixed);
      } catch (const ConversionRefused&) {
        wrong = false;
      }
    }
    if (characters >= Utf8RunCheck::kRun) {
      ++f.mixedLong;
      f.mixedLongFound += found;
      f.mixedLongWrong += wrong;
    } else {
      ++f.mixedShort;
      f.mixedShortFound += found;
      f.mixedShortWrong += wrong;
    }
  }
  return f;
}

// Short texts by how many characters beyond ASCII they hold: how often the
// UTF-8 text is read as code-page text, and its GBK form as UTF-8.
struct ShortTextBucket {
  const char* name;
  std::size_t upTo;
  std::size_t utf8Texts = 0, utf8Misread = 0, gbkTexts = 0, gbkMisread = 0;
};

// With `misread`, the texts misread go there too (in UTF-8).
inline std::vector<ShortTextBucket> MeasureShortTexts(const AnsiCodePage& page, const std::vector<std::string>& texts,
                                                      std::vector<std::string>* misread = nullptr) {
  std::vector<ShortTextBucket> buckets = {{"1", 1},      {"2", 2},       {"3", 3},        {"4", 4},
                                          {"5-8", 8},    {"9-16", 16},   {"17-64", 64},   {"65+", SIZE_MAX}};
  for (const std::string& text : texts) {
    std::size_t characters = 0;
    for (const char c : text) characters += static_cast<unsigned char>(c) >= 0xC0;
    if (characters == 0) continue;
    ShortTextBucket& b = *std::find_if(buckets.begin(), buckets.end(),
                                       [&](const ShortTextBucket& bucket) { return characters <= bucket.upTo; });
    ++b.utf8Texts;
    const bool utf8Misread = EncodingOf(page, MarkKind::MarkNone, text, UnmarkedFiles::Detect) != TextEncoding::Utf8;
    b.utf8Misread += utf8Misread;
    if (utf8Misread && misread) misread->push_back("UTF-8 read as GBK: " + text);
    std::string gbk;
    try {
      gbk = Utf8TextToAnsi(page, text);
    } catch (const ConversionRefused&) {
      continue;  // a character GBK lacks
    }
    ++b.gbkTexts;
    const bool gbkMisread = EncodingOf(page, MarkKind::MarkNone, gbk, UnmarkedFiles::Detect) == TextEncoding::Utf8;
    b.gbkMisread += gbkMisread;
    if (gbkMisread && misread) misread->push_back("GBK read as UTF-8: " + text);
  }
  return buckets;
}

}  // namespace quennow::testing
