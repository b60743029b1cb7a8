// Throughput of the engine's inner loops on whole texts held in memory, in
// bytes of input per second (RunPathBench.cpp times the paths of a run).

#include <benchmark/benchmark.h>

#include "AnsiConversion.h"
#include "Corpus.h"
#include "TextEncoding.h"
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

BENCHMARK(BM_CheckStrictUtf8Ascii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckStrictUtf8Chinese)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnsiTextToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8TextToAnsi)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quennow::bench

BENCHMARK_MAIN();
