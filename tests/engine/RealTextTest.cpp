// The encoding check on real Chinese text from Debian packages that
// scripts/setup-debian.sh installs: fortunes-zh, the zh_CN / zh_TW message
// catalogues on the machine, and the GBK test files of CPython and Go. A
// sample, so that it takes a second or two; quennow-real-text measures the
// whole corpus.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "CodePages.h"
#include "RealText.h"

namespace quennow {
namespace {

using testing::Gbk;

const std::filesystem::path kFortunes = "/usr/share/games/fortunes";

struct Corpus {
  std::vector<std::string> utf8Files;  // fortunes in groups of 50, whole catalogues
  std::vector<std::string> gbkFiles;   // their GBK forms, and GBK files as shipped
  std::vector<std::string> shortTexts; // every fortune and message (UTF-8)
};

Corpus LoadCorpus() {
  Corpus c;
  const auto addFile = [&](const std::string& text) {
    if (!testing::HasNonAscii(text)) return;
    c.utf8Files.push_back(text);
    try {
      c.gbkFiles.push_back(Utf8TextToAnsi(Gbk(), text));
    } catch (const ConversionRefused&) {
      // A character GBK lacks: no GBK form.
    }
  };
  for (const char* name : {"chinese", "song100", "tang300"}) {
    const std::vector<std::string> fortunes = testing::Fortunes(testing::ReadWholeFile(kFortunes / name));
    std::string group;
    for (std::size_t i = 0; i < fortunes.size(); ++i) {
      c.shortTexts.push_back(fortunes[i]);
      group += fortunes[i] + "\n%\n";
      if (i % 50 == 49 || i + 1 == fortunes.size()) {
        addFile(group);
        group.clear();
      }
    }
  }
  for (const char* language : {"zh_CN", "zh_TW"}) {
    const std::filesystem::path dir = std::filesystem::path("/usr/share/locale") / language / "LC_MESSAGES";
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::vector<std::string> messages = testing::CatalogueMessages(testing::ReadWholeFile(entry.path()));
      std::string all;
      for (const std::string& m : messages) {
        c.shortTexts.push_back(m);
        all += m + "\n";
      }
      addFile(all);
    }
  }
  for (const char* shipped : {"/usr/lib/python3.11/test/cjkencodings/gbk.txt",
                              "/usr/lib/python3.11/test/cjkencodings/gb2312.txt",
                              "/usr/share/gocode/src/golang.org/x/text/encoding/testdata/sunzi-bingfa-simplified-gbk.txt"}) {
    EXPECT_TRUE(std::filesystem::exists(shipped)) << shipped << ": run scripts/setup-debian.sh";
    c.gbkFiles.push_back(testing::ReadWholeFile(shipped));
  }
  return c;
}

// Loaded once for the tests that use it.
const Corpus& TheCorpus() {
  static const Corpus corpus = LoadCorpus();
  return corpus;
}

TEST(RealText, FilesAreReadAsTheyAreAndDamageIsFound) {
  ASSERT_TRUE(std::filesystem::exists(kFortunes / "chinese")) << "fortunes-zh is missing: run scripts/setup-debian.sh";
  const testing::FileFigures f = testing::MeasureFiles(Gbk(), TheCorpus().utf8Files, TheCorpus().gbkFiles);
  std::printf("%zu UTF-8 files, %zu read as UTF-8; %zu GBK files, %zu read as GBK; "
              "%zu damaged copies, %zu refused as damaged UTF-8\n",
              f.utf8Files, f.utf8Read, f.gbkFiles, f.gbkRead, f.damagedFiles, f.damagedFound);
  ASSERT_GT(f.utf8Files, 50u);
  EXPECT_EQ(f.utf8Read, f.utf8Files);
  EXPECT_EQ(f.gbkRead, f.gbkFiles);  // no real GBK file is taken for damaged UTF-8
  // A byte lost or added in too little text around it stays unnoticed.
  EXPECT_GE(f.damagedFound * 100, f.damagedFiles * 98);
}

// Texts of a few characters can read both ways; the plausible reading must
// win nearly always: at most 0.05% misread each way from 2 characters on,
// and of 1-character texts fewer than the 8% of UTF-8 ones (© NBSP ç ā) the
// rule of well-formedness alone read as GBK.
TEST(RealText, ShortTextsAreReadAsTheyAre) {
  ASSERT_TRUE(std::filesystem::exists(kFortunes / "chinese")) << "fortunes-zh is missing: run scripts/setup-debian.sh";
  std::vector<std::string> misread;
  const auto buckets = testing::MeasureShortTexts(Gbk(), TheCorpus().shortTexts, &misread);
  std::size_t texts = 0;
  for (const auto& b : buckets) {
    std::printf("%-6s %6zu UTF-8 texts, %zu read as GBK; %6zu GBK texts, %zu read as UTF-8\n", b.name, b.utf8Texts,
                b.utf8Misread, b.gbkTexts, b.gbkMisread);
    texts += b.utf8Texts;
    if (b.upTo == 1) {
      EXPECT_LE(b.utf8Misread * 100, b.utf8Texts * 2) << b.name;
      EXPECT_EQ(b.gbkMisread, 0u) << b.name;
    } else {
      EXPECT_LE(b.utf8Misread * 2000, b.utf8Texts) << b.name;
      EXPECT_LE(b.gbkMisread * 2000, b.gbkTexts) << b.name;
    }
  }
  EXPECT_GT(texts, 10000u);
  for (const std::string& text : misread) std::printf("misread: %s\n", text.c_str());
}

}  // namespace
}  // namespace quennow
