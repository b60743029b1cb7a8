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
#include <string>
#include <vector>

#include "AnsiCodePage.h"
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
  // The texts misread, for whoever tunes the table of ShortTextReading.cpp.
  if (std::getenv("QUENNOW_SHOW_MISREAD") != nullptr) {
    for (const std::string& text : misread) std::printf("%s\n", text.c_str());
  }
  return 0;
}
