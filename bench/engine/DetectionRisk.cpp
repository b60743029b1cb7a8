// How often code-page text would be taken for UTF-8: texts of 1, 2, 4, 8 and
// 16 GBK characters drawn at random, with the plain UTF-8 check and with the
// rule the engine applies (EncodingOf). Prints a table; takes no arguments.

#include <unicode/ucnv.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "AnsiCodePage.h"
#include "TextEncoding.h"
#include "Utf8Validation.h"

namespace {

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

// Every double-byte character of the page, and the GB2312 hanzi among them
// (lead B0..F7, trail A1..FE): the characters of ordinary prose.
void DoubleByteCharacters(std::vector<std::string>& all, std::vector<std::string>& hanzi) {
  UErrorCode error = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> c(ucnv_open("windows-936-2000", &error));
  ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      UChar unit[4];
      UErrorCode e = U_ZERO_ERROR;
      ucnv_resetToUnicode(c.get());
      if (ucnv_toUChars(c.get(), unit, 4, bytes, 2, &e) != 1 || U_FAILURE(e)) continue;
      all.emplace_back(bytes, 2);
      if (lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA1) hanzi.emplace_back(bytes, 2);
    }
  }
}

}  // namespace

int main() {
  using namespace quennow;
  const AnsiCodePage page = AnsiCodePage::Open(936);
  std::vector<std::string> all;
  std::vector<std::string> hanzi;
  DoubleByteCharacters(all, hanzi);
  std::mt19937 rng(7);
  constexpr int kTrials = 1000000;
  std::printf("characters  drawn from       well-formed UTF-8   taken for UTF-8\n");
  for (const auto& [name, set] : {std::pair{"all GBK", &all}, std::pair{"GB2312 hanzi", &hanzi}}) {
    std::uniform_int_distribution<std::size_t> pick(0, set->size() - 1);
    for (int length : {1, 2, 4, 8, 16}) {
      int wellFormed = 0;
      int taken = 0;
      for (int t = 0; t < kTrials; ++t) {
        std::string text;
        for (int k = 0; k < length; ++k) text += (*set)[pick(rng)];
        wellFormed += CheckStrictUtf8(text.data(), text.size()).wellFormed;
        taken += EncodingOf(page, MarkKind::MarkNone, text, UnmarkedFiles::Detect) == TextEncoding::Utf8;
      }
      std::printf("%10d  %-15s  %8.4f%%           %8.4f%%\n", length, name, 100.0 * wellFormed / kTrials,
                  100.0 * taken / kTrials);
    }
  }
  return 0;
}
