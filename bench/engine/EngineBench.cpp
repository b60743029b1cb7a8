// Throughput of the engine's inner loops, in bytes of input per second: the
// UTF-8 check, and the conversions on whole texts and in the 1 MiB pieces a run
// feeds them, one benchmark per vector form (RunPathBench.cpp times the rest of
// a run's path). GB18030: both conversions of Chinese text with a rare
// character every 64 bytes, and the search over four-byte characters only.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "AnsiConversion.h"
#include "Corpus.h"
#include "Replacement.h"
#include "StreamedConversion.h"
#include "TextEncoding.h"
#include "Utf8Validation.h"

namespace quennow::bench {
namespace {

constexpr std::size_t kSize = 16 << 20;

const AnsiCodePage& Gbk() {
  static const AnsiCodePage page = AnsiCodePage::Open(936);
  return page;
}

const AnsiCodePage& Gb18030() {
  static const AnsiCodePage page = AnsiCodePage::Open(54936);
  return page;
}

void ReportBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// The UTF-8 check every unmarked file gets when a run searches or converts.
void BM_CheckStrictUtf8Ascii(benchmark::State& state) {
  std::string text;
  while (text.size() < kSize) text += "The quick brown fox jumps over the lazy dog, 0123456789.\n";
  for (auto _ : state) benchmark::DoNotOptimize(CheckStrictUtf8(text.data(), text.size()));
  ReportBytes(state, text.size());
}

void BM_CheckStrictUtf8Chinese(benchmark::State& state) {
  const std::string text = AnsiTextToUtf8(Gbk(), ChineseGbkText(kSize, 0));
  for (auto _ : state) benchmark::DoNotOptimize(CheckStrictUtf8(text.data(), text.size()));
  ReportBytes(state, text.size());
}

void BM_AnsiTextToUtf8(benchmark::State& state) {
  const std::string text = ChineseGbkText(kSize, 0);
  for (auto _ : state) benchmark::DoNotOptimize(AnsiTextToUtf8(Gbk(), text));
  ReportBytes(state, text.size());
}

void BM_Utf8TextToAnsi(benchmark::State& state) {
  const std::string text = AnsiTextToUtf8(Gbk(), ChineseGbkText(kSize, 0));
  for (auto _ : state) benchmark::DoNotOptimize(Utf8TextToAnsi(Gbk(), text));
  ReportBytes(state, text.size());
}

// A run's conversion: 16 MiB through StreamedConversion in 1 MiB pieces, as
// a run reads them, with the loops of one form. A form the processor lacks
// is skipped, not measured as the scalar one.
void StreamedPieces(benchmark::State& state, const std::string& text, TextEncoding encoding, bool toPage,
                    VectorForm form) {
  if (!VectorFormSupported(form)) {
    state.SkipWithError("this processor lacks the instructions");
    return;
  }
  constexpr std::size_t kPiece = 1 << 20;
  for (auto _ : state) {
    StreamedConversion conversion(Gbk(), encoding, toPage, form);
    std::size_t produced = 0;
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
      const std::size_t length = std::min(kPiece, text.size() - at);
      produced += conversion.Feed(text.data() + at, length, at + length == text.size()).size();
    }
    benchmark::DoNotOptimize(produced);
  }
  ReportBytes(state, text.size());
}

void BM_GbkToUtf8Pieces(benchmark::State& state, VectorForm form) {
  static const std::string text = ChineseGbkText(kSize, 0);
  StreamedPieces(state, text, TextEncoding::CodePage, false, form);
}

void BM_Utf8ToGbkPieces(benchmark::State& state, VectorForm form) {
  static const std::string text = AnsiTextToUtf8(Gbk(), ChineseGbkText(kSize, 0));
  StreamedPieces(state, text, TextEncoding::Utf8, true, form);
}

// Chinese text in UTF-8 with U+20000 (four bytes in GB18030 too) in front of
// the character that starts at or behind every 64th byte.
const std::string& Utf8WithRareCharacters() {
  static const std::string text = [] {
    const std::string plain = AnsiTextToUtf8(Gbk(), ChineseGbkText(kSize, 0));
    std::string mixed;
    std::size_t from = 0;
    for (std::size_t at = 64; at < plain.size(); at += 64) {
      while (at < plain.size() && (static_cast<unsigned char>(plain[at]) & 0xC0) == 0x80) ++at;
      mixed.append(plain, from, at - from);
      mixed += "\xF0\xA0\x80\x80";
      from = at;
    }
    mixed.append(plain, from);
    return mixed;
  }();
  return text;
}

void BM_Gb18030ToUtf8(benchmark::State& state) {
  const std::string text = Utf8TextToAnsi(Gb18030(), Utf8WithRareCharacters());
  for (auto _ : state) benchmark::DoNotOptimize(AnsiTextToUtf8(Gb18030(), text));
  ReportBytes(state, text.size());
}

void BM_Utf8ToGb18030(benchmark::State& state) {
  const std::string& text = Utf8WithRareCharacters();
  for (auto _ : state) benchmark::DoNotOptimize(Utf8TextToAnsi(Gb18030(), text));
  ReportBytes(state, text.size());
}

// The worst case of the whole-character rule: nothing but four-byte
// characters, each holding the searched digit twice (81 30 81 30), so that
// every other byte is a candidate the character cursor must reject.
void BM_Gb18030SearchDigitInFourByteRun(benchmark::State& state) {
  std::string text;
  while (text.size() < kSize) text += "\x81\x30\x81\x30";
  for (auto _ : state) benchmark::DoNotOptimize(ReplaceAll(Gb18030().LeadBytes(), text, "0", "#"));
  ReportBytes(state, text.size());
}

BENCHMARK(BM_CheckStrictUtf8Ascii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckStrictUtf8Chinese)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnsiTextToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8TextToAnsi)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GbkToUtf8Pieces, Scalar, VectorForm::Scalar)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GbkToUtf8Pieces, Sse2, VectorForm::Sse2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GbkToUtf8Pieces, Avx2, VectorForm::Avx2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Utf8ToGbkPieces, Scalar, VectorForm::Scalar)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Utf8ToGbkPieces, Sse2, VectorForm::Sse2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Utf8ToGbkPieces, Avx2, VectorForm::Avx2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gb18030ToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToGb18030)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gb18030SearchDigitInFourByteRun)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quennow::bench

BENCHMARK_MAIN();
