// Throughput of the engine's hot paths, in bytes of input per second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "AnsiConversion.h"
#include "Corpus.h"
#include "Replacement.h"
#include "StreamedConversion.h"
#include "TextEncoding.h"
#include "TextFile.h"
#include "Utf8Validation.h"

namespace quennow::bench {
namespace {

constexpr std::size_t kSize = 16 << 20;

const AnsiCodePage& Gbk() {
  static const AnsiCodePage page = AnsiCodePage::Open(936);
  return page;
}

void ReportBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void BM_ReplaceAllGbkSparse(benchmark::State& state) {
  const std::string text = ChineseGbkText(kSize, 64 << 10);
  for (auto _ : state) benchmark::DoNotOptimize(ReplaceAll(Gbk().LeadBytes(), text, kMarkerGbk, kReplacementGbk));
  ReportBytes(state, text.size());
}

void BM_ReplaceAllGbkDense(benchmark::State& state) {
  const std::string text = ChineseGbkText(kSize, 64);
  for (auto _ : state) benchmark::DoNotOptimize(ReplaceAll(Gbk().LeadBytes(), text, kMarkerGbk, kReplacementGbk));
  ReportBytes(state, text.size());
}

// "中" (D6 D0) in GBK repeated, searched for D0 D6: a match between every two
// characters, each behind an odd run of lead bytes and rejected.
void BM_ReplaceAllAdversarialGbk(benchmark::State& state) {
  std::string text;
  while (text.size() < kSize) text += "\xD6\xD0";
  for (auto _ : state) benchmark::DoNotOptimize(ReplaceAll(Gbk().LeadBytes(), text, "\xD0\xD6", "X"));
  ReportBytes(state, text.size());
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

// GBK text is told from UTF-8 at its first Chinese character.
void BM_EncodingOfGbk(benchmark::State& state) {
  const std::string text = ChineseGbkText(kSize, 0);
  for (auto _ : state) benchmark::DoNotOptimize(EncodingOf(Gbk(), MarkKind::MarkNone, text, UnmarkedFiles::Detect));
  ReportBytes(state, text.size());
}

// The search a run makes in UTF-8 text (no lead-byte rule).
void BM_ReplaceTextUtf8Sparse(benchmark::State& state) {
  const std::string text = AnsiTextToUtf8(Gbk(), ChineseGbkText(kSize, 64 << 10));
  for (auto _ : state) {
    state.PauseTiming();
    ByteText copy = text;
    state.ResumeTiming();
    ReplaceText(Gbk(), copy, TextEncoding::Utf8, kMarkerGbk, kReplacementGbk);
    benchmark::DoNotOptimize(copy);
  }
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

void BM_ReadAndWriteTextFile(benchmark::State& state) {
  const std::string path = (std::filesystem::temp_directory_path() / "quennow-bench-file").string();
  const std::string text = ChineseGbkText(kSize, 0);
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  for (auto _ : state) {
    TextFileContent content = ReadTextFile(path);
    WriteTextFile(Gbk(), path, content.text, TextEncoding::CodePage, ExportFormat::ExportKeep);
  }
  std::remove(path.c_str());
  ReportBytes(state, text.size());
}

BENCHMARK(BM_ReplaceAllGbkSparse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAllGbkDense)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAllAdversarialGbk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckStrictUtf8Ascii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckStrictUtf8Chinese)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodingOfGbk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceTextUtf8Sparse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnsiTextToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8TextToAnsi)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GbkToUtf8Pieces, Scalar, VectorForm::Scalar)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GbkToUtf8Pieces, Sse2, VectorForm::Sse2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GbkToUtf8Pieces, Avx2, VectorForm::Avx2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Utf8ToGbkPieces, Scalar, VectorForm::Scalar)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Utf8ToGbkPieces, Sse2, VectorForm::Sse2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Utf8ToGbkPieces, Avx2, VectorForm::Avx2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndWriteTextFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quennow::bench

BENCHMARK_MAIN();
