// quennow-make-corpus DIR MEGABYTES: writes the comparison corpora into DIR:
//   gbk.txt        GBK prose with the marker word every 64 KiB
//   utf8.txt       the same text in UTF-8 with an EF BB BF mark
//   adversarial.txt / plain.txt  GBK: 中 (D6 D0) repeated, and ASCII of the
//                  same size. Searched for 兄 (D0 D6), the first has a match
//                  between every two characters, each one the character rule
//                  rejects (an odd run of lead bytes stands in front of it);
//                  the second has none.
//   small/NNNNN.txt  10,000 GBK files of 4 KiB each, the marker in each
//   pairs1000.tsv  a table of 1,000 pairs for --pairs: two-character words
//                  of gbk.txt (UTF-8), each to be put in 【】 brackets
//   pairs1000.sed  the same 1,000 substitutions for sed -f, in GBK bytes

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "AnsiConversion.h"
#include "Corpus.h"

namespace {

void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: quennow-make-corpus DIR MEGABYTES\n";
    return 2;
  }
  using quennow::bench::ChineseGbkText;
  const std::filesystem::path dir = argv[1];
  const std::size_t bytes = std::stoul(argv[2]) << 20;
  std::filesystem::create_directories(dir / "small");
  const std::string gbk = ChineseGbkText(bytes, 64 << 10);
  Write(dir / "gbk.txt", gbk);
  const quennow::AnsiCodePage page = quennow::AnsiCodePage::Open(936);
  Write(dir / "utf8.txt", "\xEF\xBB\xBF" + quennow::AnsiTextToUtf8(page, gbk));
  {
    const quennow::AnsiCodePage page936 = quennow::AnsiCodePage::Open(936);
    std::string table, script;
    for (const std::string& word : quennow::bench::GbkWordsIn(gbk, 1000, 2)) {
      table += quennow::AnsiTextToUtf8(page936, word) + "\t【" + quennow::AnsiTextToUtf8(page936, word) + "】\n";
      script += "s/" + word + "/\xA1\xBE" + word + "\xA1\xBF/g\n";
    }
    Write(dir / "pairs1000.tsv", table);
    Write(dir / "pairs1000.sed", script);
  }
  std::string adversarial;
  while (adversarial.size() < bytes) adversarial += "\xD6\xD0";
  Write(dir / "adversarial.txt", adversarial);
  Write(dir / "plain.txt", std::string(adversarial.size(), 'a'));
  for (int i = 0; i < 10000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%05d.txt", i);
    Write(dir / "small" / name,
          ChineseGbkText(4090, 2048, static_cast<std::uint32_t>(i + 2)) + quennow::bench::kMarkerGbk);
  }
  return 0;
}
