// How the encoding check does on real text: the corpus that
// bench/corpus/real-text-corpus.sh builds from Debian packages.
//   quennow-real-text DIR
// Prints, for the files: UTF-8 files read as UTF-8, GBK files (copies made
// with iconv, and the GBK files the packages ship) read as GBK and never as
// damaged UTF-8 (with the margin: the most well-formed UTF-8 characters per
// bad byte in any of them), and UTF-8 files with one byte lost or added read
// as damaged UTF-8; for the short texts (each message of the catalogues,
// each fortune): per count of characters beyond ASCII, how often the UTF-8
// text is read as GBK and its GBK form as UTF-8 (with QUENNOW_SHOW_MISREAD
// set, the texts themselves).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "AnsiCodePage.h"
#include "Big5Check.h"
#include "RealText.h"
#include "Utf8Validation.h"

namespace {

using quennow::testing::ReadWholeFile;

std::vector<std::string> TextsIn(const std::filesystem::path& dir, bool (*wanted)(const std::string& name)) {
  std::vector<std::filesystem::path> paths;
  if (std::filesystem::is_directory(dir)) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (wanted(entry.path().filename().string())) paths.push_back(entry.path());
    }
  }
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> texts;
  for (const auto& path : paths) texts.push_back(ReadWholeFile(path));
  return texts;
}

// Well-formed characters of two to four bytes per byte that is not UTF-8,
// over the whole text (the check itself stops early in such text).
double CharactersPerBadByte(const std::string& text) {
  std::size_t multiByte = 0;
  std::size_t bad = 0;
  for (std::size_t at = 0; at < text.size();) {
    const quennow::Utf8Check part = quennow::CheckStrictUtf8(text.data() + at, text.size() - at);
    multiByte += part.multiByte;
    at += part.stop;
    if (part.wellFormed) break;
    ++bad;
    ++at;
  }
  return bad == 0 ? 0.0 : static_cast<double>(multiByte) / static_cast<double>(bad);
}

bool ReadsAsBig5(const std::string& text) {
  quennow::Big5Check check;
  check.Feed(text.data(), text.size());
  return check.ReadsAsBig5();
}

// Files and their lines with a character beyond ASCII, of one kind, and how
// many of each Big5Check takes for Big5.
void PrintBig5Figures(const char* what, const std::filesystem::path& dir, const std::string& prefix) {
  std::size_t files = 0, filesAsBig5 = 0, lines = 0, linesAsBig5 = 0;
  std::vector<std::filesystem::path> paths;
  if (std::filesystem::is_directory(dir)) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.path().filename().string().starts_with(prefix)) paths.push_back(entry.path());
    }
  }
  for (const auto& path : paths) {
    const std::string text = ReadWholeFile(path);
    ++files;
    filesAsBig5 += ReadsAsBig5(text);
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      if (quennow::testing::HasNonAscii(line)) {
        ++lines;
        linesAsBig5 += ReadsAsBig5(line);
      }
      start = end + 1;
    }
  }
  std::printf("  %-28s %6zu files, %6zu read as Big5; %7zu lines, %7zu read as Big5\n", what, files, filesAsBig5,
              lines, linesAsBig5);
}

// The NUL-separated texts of a file of the corpus; none where it is missing.
std::vector<std::string> TextsOfFile(const std::filesystem::path& path) {
  std::vector<std::string> texts;
  const std::string all = ReadWholeFile(path);
  for (std::size_t start = 0; start < all.size();) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    if (end > start) texts.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return texts;
}

std::size_t CharactersBeyondAscii(const std::string& text) {
  std::size_t characters = 0;
  for (const char c : text) characters += static_cast<unsigned char>(c) >= 0xC0;
  return characters;
}

bool ReadAsUtf8(const quennow::AnsiCodePage& page, const std::string& text) {
  return EncodingOf(page, quennow::MarkKind::MarkNone, text, quennow::UnmarkedFiles::Detect) ==
         quennow::TextEncoding::Utf8;
}

double Percent(std::size_t part, std::size_t whole) {
  return whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

// Chinese words written alone in GBK, as a file holds them: the word alone,
// a line, a comment of ASCII source, a quoted string; per count of
// characters beyond ASCII, how many are read as UTF-8.
void PrintWordFigures(const quennow::AnsiCodePage& page, const char* what, const std::vector<std::string>& words) {
  struct Kind {
    const char* name;
    std::string (*make)(const std::string&);
  };
  const Kind kinds[] = {
      {"word alone", [](const std::string& w) { return w; }},
      {"word and LF", [](const std::string& w) { return w + "\n"; }},
      {"# comment", [](const std::string& w) { return "x = 1\n# " + w + "\nprint(x)\n"; }},
      {"// comment", [](const std::string& w) { return "int n = 0; // " + w + "\nreturn n;\n"; }},
      {"quoted", [](const std::string& w) { return "s = \"" + w + "\"\n"; }},
  };
  constexpr std::size_t kKinds = std::size(kinds);
  std::size_t texts[3] = {}, misread[kKinds][3] = {};
  std::vector<std::string> shown;
  for (const std::string& word : words) {
    std::string gbk;
    try {
      gbk = quennow::Utf8TextToAnsi(page, word);
    } catch (const quennow::ConversionRefused&) {
      continue;  // a character GBK lacks
    }
    const std::size_t characters = CharactersBeyondAscii(word);
    if (characters == 0) continue;
    const std::size_t bucket = characters == 1 ? 0 : characters <= 4 ? 1 : 2;
    ++texts[bucket];
    for (std::size_t k = 0; k < kKinds; ++k) {
      const bool wrong = ReadAsUtf8(page, kinds[k].make(gbk));
      misread[k][bucket] += wrong;
      if (wrong && k == 0) shown.push_back(word);
    }
  }
  std::printf("%s: GBK words read as UTF-8, by characters beyond ASCII (%zu, %zu, %zu words)\n", what, texts[0],
              texts[1], texts[2]);
  std::printf("  %-12s %16s %16s %16s\n", "kind", "1", "2-4", "5+");
  for (std::size_t k = 0; k < kKinds; ++k) {
    std::printf("  %-12s", kinds[k].name);
    for (std::size_t b = 0; b < 3; ++b) std::printf("  %5zu (%6.3f%%)", misread[k][b], Percent(misread[k][b], texts[b]));
    std::printf("\n");
  }
  if (std::getenv("QUENNOW_SHOW_MISREAD") != nullptr) {
    for (const std::string& word : shown) std::printf("  GBK word read as UTF-8: %s\n", word.c_str());
  }
}

// UTF-8 texts of other languages (accented Latin, Cyrillic, Greek, ...): how
// many are read as code-page text, by characters beyond ASCII.
void PrintUtf8Figures(const quennow::AnsiCodePage& page, const char* what, const std::vector<std::string>& texts) {
  const char* names[] = {"1", "2-4", "5-8", "9+"};
  std::size_t count[4] = {}, misread[4] = {};
  for (const std::string& text : texts) {
    const std::size_t characters = CharactersBeyondAscii(text);
    if (characters == 0) continue;
    const std::size_t bucket = characters == 1 ? 0 : characters <= 4 ? 1 : characters <= 8 ? 2 : 3;
    ++count[bucket];
    const bool wrong = !ReadAsUtf8(page, text);
    misread[bucket] += wrong;
    if (wrong && std::getenv("QUENNOW_SHOW_MISREAD") != nullptr) std::printf("  UTF-8 read as GBK: %s\n", text.c_str());
  }
  std::printf("%s: UTF-8 texts read as GBK:", what);
  for (std::size_t b = 0; b < 4; ++b) {
    std::printf("  %s: %zu of %zu (%.3f%%)", names[b], misread[b], count[b], Percent(misread[b], count[b]));
  }
  std::printf("\n");
}

// English (UTF-8): how many texts are read as code-page text, of those
// whose characters beyond ASCII are all typesetting signs (U+2000..U+22FF:
// E2 80..8B) and of those with other characters too (names of places:
// Bắc Ninh).
void PrintEnglishFigures(const quennow::AnsiCodePage& page, const char* what, const std::vector<std::string>& texts) {
  std::size_t english[2] = {}, englishMisread[2] = {};
  for (const std::string& text : texts) {
    bool signsOnly = true;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto b = static_cast<unsigned char>(text[i]);
      if (b < 0xC0) continue;
      ++characters;
      const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
      signsOnly = signsOnly && b == 0xE2 && next >= 0x80 && next <= 0x8B;
    }
    if (characters == 0) continue;
    const std::size_t bucket = signsOnly ? 0 : 1;
    ++english[bucket];
    const bool misread = !ReadAsUtf8(page, text);
    englishMisread[bucket] += misread;
    if (misread && std::getenv("QUENNOW_SHOW_MISREAD") != nullptr) std::printf("English read as GBK: %s\n", text.c_str());
  }
  std::printf("%s: with typesetting signs only: %zu, %zu read as GBK; with other letters: %zu, %zu read as GBK\n", what,
              english[0], englishMisread[0], english[1], englishMisread[1]);
}

// UTF-8 as UTF-16 without a mark, in either byte order.
std::string Utf16Of(const std::string& utf8, bool bigEndian) {
  std::string out;
  const auto unit = [&](std::uint32_t u) {
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    std::uint32_t c = length == 1 ? b : length == 2 ? b & 0x1Fu : length == 3 ? b & 0x0Fu : b & 0x07u;
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
    if (c >= 0x10000) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
    i += length;
  }
  return out;
}

// Whole files of one part of the corpus: read as what they are, damaged
// copies refused, a UTF-8 line in a GBK file found, UTF-16 copies told.
void PrintFileFigures(const quennow::AnsiCodePage& page, const char* what, const std::vector<std::string>& utf8,
                      const std::vector<std::string>& gbk) {
  const quennow::testing::FileFigures f = quennow::testing::MeasureFiles(page, utf8, gbk);
  std::size_t utf16[2] = {};
  for (const std::string& text : utf8) {
    for (const bool big : {false, true}) {
      quennow::UnmarkedTextCheck check;
      const std::string units = Utf16Of(text, big);
      check.Feed(units.data(), units.size());
      utf16[big] += check.Utf16WithoutMark() == (big ? quennow::UnmarkedTextCheck::Utf16Order::BigEndian
                                                      : quennow::UnmarkedTextCheck::Utf16Order::LittleEndian);
    }
  }
  // Files GBK cannot hold, written in GB18030 and read under 936: refused
  // (with the hint to 54936), or read as they are; never into other text.
  const quennow::AnsiCodePage gb18030 = quennow::AnsiCodePage::Open(54936);
  std::size_t gbFiles = 0, gbRefused = 0, gbSame = 0;
  for (const std::string& text : utf8) {
    try {
      (void)quennow::Utf8TextToAnsi(page, text);
      continue;
    } catch (const quennow::ConversionRefused&) {
    }
    std::string bytes;
    try {
      bytes = quennow::Utf8TextToAnsi(gb18030, text);
    } catch (const quennow::ConversionRefused&) {
      continue;
    }
    ++gbFiles;
    try {
      gbSame += quennow::AnsiTextToUtf8(page, bytes) == text;
    } catch (const quennow::ConversionRefused&) {
      ++gbRefused;
    }
  }
  std::printf("%s:\n", what);
  std::printf("  %zu UTF-8 files, %zu read as UTF-8; %zu GBK files, %zu read as GBK\n", f.utf8Files, f.utf8Read,
              f.gbkFiles, f.gbkRead);
  std::printf("  UTF-16 copies without a mark told: little-endian %zu of %zu, big-endian %zu of %zu\n", utf16[0],
              f.utf8Files, utf16[1], f.utf8Files);
  std::printf("  %zu UTF-8 files with a byte lost or added, %zu refused as damaged UTF-8, %zu of the others refused "
              "by a conversion (UTF-8 found in them)\n",
              f.damagedFiles, f.damagedFound, f.damagedRunFound);
  std::printf("  %zu files GBK cannot hold, in GB18030 and converted under 936: %zu refused, %zu read as they are, %zu "
              "into other text\n",
              gbFiles, gbRefused, gbSame, gbFiles - gbRefused - gbSame);
  std::printf("  %zu GBK files found to hold UTF-8; with one UTF-8 line in their middle, found: %zu of %zu (4 "
              "characters beyond ASCII or more), %zu of %zu (1-3); converted into wrong text: %zu and %zu\n",
              f.gbkUtf8Run, f.mixedLongFound, f.mixedLong, f.mixedShortFound, f.mixedShort, f.mixedLongWrong,
              f.mixedShortWrong);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quennow-real-text DIR (made by bench/corpus/real-text-corpus.sh)\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const quennow::AnsiCodePage page = quennow::AnsiCodePage::Open(936);
  const auto any = [](const std::string&) { return true; };
  const std::vector<std::string> utf8 = TextsIn(dir / "utf8", any);
  std::vector<std::string> gbk = TextsIn(dir / "gbk", any);
  for (std::string& shipped : TextsIn(dir / "given", [](const std::string& name) {
         return name.find("utf") == std::string::npos && (name.find("gbk") != std::string::npos || name == "gb2312.txt");
       })) {
    gbk.push_back(std::move(shipped));
  }
  const quennow::testing::FileFigures f = quennow::testing::MeasureFiles(page, utf8, gbk);
  double margin = 0;
  for (const std::string& text : gbk) margin = std::max(margin, CharactersPerBadByte(text));
  std::printf("files: %zu UTF-8 files, %zu read as UTF-8\n", f.utf8Files, f.utf8Read);
  std::printf("       %zu GBK files, %zu read as GBK (most well-formed UTF-8 characters per bad byte: %.2f)\n",
              f.gbkFiles, f.gbkRead, margin);
  std::printf("       %zu UTF-8 files with a byte lost or added, %zu refused as damaged UTF-8\n", f.damagedFiles,
              f.damagedFound);
  std::printf("       %zu GBK files found to hold UTF-8 (longest run of UTF-8 CJK forms: %zu)\n", f.gbkUtf8Run,
              f.longestGbkRun);
  std::printf("       GBK files with one UTF-8 line in their middle, found to hold UTF-8: %zu of %zu (4 characters "
              "beyond ASCII or more), %zu of %zu (1-3); converted into wrong text: %zu and %zu\n",
              f.mixedLongFound, f.mixedLong, f.mixedShortFound, f.mixedShort, f.mixedLongWrong, f.mixedShortWrong);

  std::vector<std::string> shortTexts;
  const std::string all = ReadWholeFile(dir / "short.txt");
  for (std::size_t start = 0; start < all.size();) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    shortTexts.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  std::printf("short texts, by characters beyond ASCII:\n");
  std::printf("  chars   UTF-8 texts  read as GBK          GBK texts  read as UTF-8\n");
  std::vector<std::string> misread;
  for (const auto& b : quennow::testing::MeasureShortTexts(page, shortTexts, &misread)) {
    const auto percent = [](std::size_t part, std::size_t whole) {
      return whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
    };
    std::printf("  %-6s  %11zu  %5zu (%7.3f%%)  %9zu  %5zu (%7.3f%%)\n", b.name, b.utf8Texts, b.utf8Misread,
                percent(b.utf8Misread, b.utf8Texts), b.gbkTexts, b.gbkMisread, percent(b.gbkMisread, b.gbkTexts));
  }
  // Short texts with a byte lost at random (where that leaves them no
  // longer well-formed), and the GBK forms of the texts: refused as damaged
  // UTF-8 or as reading both ways, by characters beyond ASCII.
  std::printf("short texts with a byte lost, and GBK texts, refused as damaged or as reading both ways:\n");
  std::printf("  chars   damaged UTF-8  refused            GBK texts  refused\n");
  struct DamageBucket {
    const char* name;
    std::size_t upTo;
    std::size_t damaged = 0, damagedRefused = 0, gbk = 0, gbkRefused = 0;
  };
  DamageBucket damage[] = {{"1-7", 7}, {"8-31", 31}, {"32+", SIZE_MAX}};
  std::mt19937 random(34);
  const auto refused = [](const std::string& text) {
    quennow::UnmarkedTextCheck check;
    check.Feed(text.data(), text.size());
    return check.Damaged() || check.Ambiguous();
  };
  for (const std::string& text : shortTexts) {
    std::size_t characters = 0;
    for (const char c : text) characters += static_cast<unsigned char>(c) >= 0xC0;
    if (characters == 0) continue;
    DamageBucket& b = *std::find_if(std::begin(damage), std::end(damage),
                                    [&](const DamageBucket& bucket) { return characters <= bucket.upTo; });
    std::string lost = text;
    lost.erase(random() % text.size(), 1);
    if (!quennow::CheckStrictUtf8(lost.data(), lost.size()).wellFormed) {
      ++b.damaged;
      b.damagedRefused += refused(lost);
    }
    try {
      const std::string gbk = quennow::Utf8TextToAnsi(page, text);
      ++b.gbk;
      b.gbkRefused += refused(gbk);
    } catch (const quennow::ConversionRefused&) {
    }
  }
  for (const DamageBucket& b : damage) {
    std::printf("  %-6s  %13zu  %6zu            %9zu  %6zu\n", b.name, b.damaged, b.damagedRefused, b.gbk, b.gbkRefused);
  }
  PrintEnglishFigures(page, "English texts (UTF-8), the catalogues' originals (chosen on)", TextsOfFile(dir / "english.txt"));
  std::printf("Big5 told from GBK (Big5Check):\n");
  PrintBig5Figures("Big5 catalogues (tuned on)", dir / "big5", "mo-");
  PrintBig5Figures("Big5 man pages (held out)", dir / "big5", "man-");
  PrintBig5Figures("GBK catalogues (tuned on)", dir / "gbk", "mo-");
  PrintBig5Figures("GBK man pages (held out)", dir / "gbk", "man-");
  // The same measures on the part of the corpus the rules were chosen on,
  // and on the part held out (bench/corpus/real-text-corpus.sh).
  std::printf("\nBy part of the corpus:\n");
  const auto chosenOn = [](const std::string& name) { return name.starts_with("mo-") || name.starts_with("fortune-"); };
  const auto heldOut = [](const std::string& name) { return name.starts_with("man-"); };
  std::vector<std::string> heldOutGbk = TextsIn(dir / "gbk", heldOut);
  for (std::string& shipped : TextsIn(dir / "given", [](const std::string& name) {
         return name.find("utf") == std::string::npos && (name.find("gbk") != std::string::npos || name == "gb2312.txt");
       })) {
    heldOutGbk.push_back(std::move(shipped));
  }
  PrintFileFigures(page, "Files chosen on (catalogues, fortunes)", TextsIn(dir / "utf8", chosenOn),
                   TextsIn(dir / "gbk", chosenOn));
  PrintFileFigures(page, "Files held out (man pages; GBK also the GBK files of CPython and Go)",
                   TextsIn(dir / "utf8", heldOut), heldOutGbk);
  PrintWordFigures(page, "Words chosen on (cut from the catalogues and fortunes)", TextsOfFile(dir / "words-tuned.txt"));
  PrintWordFigures(page, "Words held out (Jieba's dictionary)", TextsOfFile(dir / "words-heldout.txt"));
  PrintUtf8Figures(page, "Catalogues of fr de sv nl da fi ru el (chosen on)", TextsOfFile(dir / "european-tuned.txt"));
  PrintUtf8Figures(page, "Catalogues of es pt it ca pl cs tr ro hu uk bg sr he ar be mk (held out)",
                   TextsOfFile(dir / "european-heldout.txt"));
  PrintEnglishFigures(page, "Lines of the copyright files (held out)", TextsOfFile(dir / "english-heldout.txt"));
  // The texts misread, for whoever tunes the table of ShortTextReading.cpp.
  if (std::getenv("QUENNOW_SHOW_MISREAD") != nullptr) {
    for (const std::string& text : misread) std::printf("%s\n", text.c_str());
  }
  return 0;
}
