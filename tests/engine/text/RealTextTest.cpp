// The encoding check on real Chinese text from Debian packages that
// scripts/setup-debian.sh installs: fortunes-zh, the zh_CN / zh_TW message
// catalogues on the machine, and the GBK test files of CPython and Go. A
// sample, so that it takes a second or two; quennow-real-text measures the
// whole corpus. GB18030 (code page 54936): the test files of CPython and Go
// and the corpus in that page, against ICU's converter both ways.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "CodePages.h"
#include "PieceCuts.h"
#include "RealText.h"
#include "ReferenceConverter.h"
#include "TempDir.h"
#include "Wtf8.h"

namespace quennow {
namespace {

using testing::Gb18030;
using testing::Gbk;
using testing::ToHex;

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
  // Nor found to hold UTF-8; a UTF-8 line put into it is found, or its
  // bytes are no GBK, and a conversion never writes it as wrong text.
  EXPECT_EQ(f.gbkUtf8Run, 0u) << "longest run " << f.longestGbkRun;
  std::printf("GBK files with a UTF-8 line: %zu of %zu with 4 characters or more found, %zu of %zu shorter\n",
              f.mixedLongFound, f.mixedLong, f.mixedShortFound, f.mixedShort);
  EXPECT_GE(f.mixedLongFound * 100, f.mixedLong * 90);
  EXPECT_EQ(f.mixedLongWrong, 0u);
  EXPECT_EQ(f.mixedShortWrong, 0u);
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

// ICU's own conversions of a text between GB18030 and UTF-8, whole.
std::string IcuGb18030ToUtf8(const std::string& gb) {
  const auto units = testing::ReferenceDecode(Gb18030(), gb);
  return units ? Wtf8FromUtf16(*units) : "refused";
}

std::string IcuUtf8ToGb18030(const std::string& utf8) {
  const auto units = Utf16FromUtf8(utf8, LoneSurrogates::Refused);
  const auto gb = units ? testing::ReferenceEncode(Gb18030(), *units) : std::nullopt;
  return gb ? *gb : "refused";
}

// Both conversions of a pair of texts, whole and in pieces of 1 to 13
// bytes, byte-identical to ICU's; returns the four-byte characters in it.
std::size_t ExpectGb18030AsIcu(const std::string& gb, const std::string& utf8, const std::string& name) {
  const std::string expectedUtf8 = IcuGb18030ToUtf8(gb);
  const std::string expectedGb = IcuUtf8ToGb18030(utf8);
  EXPECT_EQ(ToHex(expectedUtf8), ToHex(utf8)) << name << ": ICU reads the pair differently";
  EXPECT_EQ(ToHex(expectedGb), ToHex(gb)) << name << ": ICU writes the pair differently";
  EXPECT_EQ(testing::WholeConvert(Gb18030(), gb, TextEncoding::CodePage, false), expectedUtf8) << name;
  EXPECT_EQ(testing::WholeConvert(Gb18030(), utf8, TextEncoding::Utf8, true), expectedGb) << name;
  for (const std::string cuts : {"\x01", "\x07\x0D\x03"}) {
    EXPECT_EQ(testing::StreamedConvert(Gb18030(), gb, TextEncoding::CodePage, false, cuts), expectedUtf8) << name;
    EXPECT_EQ(testing::StreamedConvert(Gb18030(), utf8, TextEncoding::Utf8, true, cuts), expectedGb) << name;
  }
  std::size_t fourBytes = 0;
  const auto* s = reinterpret_cast<const unsigned char*>(gb.data());
  for (std::size_t i = 0; i < gb.size();) {
    const std::size_t length = Gb18030().LeadBytes().CharacterLength(s + i, gb.size() - i);
    fourBytes += length == 4;
    i += length;
  }
  return fourBytes;
}

TEST(RealText, Gb18030TestFilesConvertAsIcuDoes) {
  const std::pair<const char*, const char*> files[] = {
      {"/usr/lib/python3.11/test/cjkencodings/gb18030.txt", "/usr/lib/python3.11/test/cjkencodings/gb18030-utf8.txt"},
      {"/usr/share/gocode/src/golang.org/x/text/encoding/testdata/candide-gb18030.txt",
       "/usr/share/gocode/src/golang.org/x/text/encoding/testdata/candide-utf-8.txt"},
  };
  for (const auto& [gbPath, utf8Path] : files) {
    if (!std::filesystem::exists(gbPath) || !std::filesystem::exists(utf8Path)) {
      GTEST_SKIP() << gbPath << " is missing: run scripts/setup-debian.sh";
    }
    const std::string gb = testing::ReadWholeFile(gbPath);
    const std::size_t fourBytes = ExpectGb18030AsIcu(gb, testing::ReadWholeFile(utf8Path), gbPath);
    std::printf("%s: %zu bytes, %zu four-byte characters\n", gbPath, gb.size(), fourBytes);
  }
}

// The corpus written in GB18030 by ICU: the same both ways; and under code
// page 936 exactly the files with a four-byte character are refused (GBK
// has none, and every shorter character of GB18030 is one of GBK's too).
TEST(RealText, CorpusInGb18030ConvertsAsIcuDoes) {
  ASSERT_TRUE(std::filesystem::exists(kFortunes / "chinese")) << "fortunes-zh is missing: run scripts/setup-debian.sh";
  std::size_t files = 0;
  std::size_t bytes = 0;
  std::size_t withFourBytes = 0;
  std::size_t fourBytes = 0;
  for (const std::string& utf8 : TheCorpus().utf8Files) {
    const std::string gb = IcuUtf8ToGb18030(utf8);
    ASSERT_NE(gb, "refused");
    const std::size_t found = ExpectGb18030AsIcu(gb, utf8, "corpus file " + std::to_string(files));
    ++files;
    bytes += gb.size();
    fourBytes += found;
    withFourBytes += found > 0;
    const std::string asGbk = testing::WholeConvert(Gbk(), gb, TextEncoding::CodePage, false);
    EXPECT_EQ(asGbk.starts_with("refused"), found > 0) << "corpus file " << files;
  }
  std::printf("%zu files, %zu bytes in GB18030, %zu with four-byte characters (%zu of them)\n", files, bytes,
              withFourBytes, fourBytes);
  EXPECT_GT(files, 50u);
}

}  // namespace
}  // namespace quennow
