// Throughput of the engine's hot paths, in bytes of input per second.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "AnsiConversion.h"
#include "Corpus.h"
#include "Replacement.h"
#include "TextFile.h"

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

// "我中" in UTF-8 repeated: every candidate "中" is behind an odd run and rejected.
void BM_ReplaceAllAdversarialUtf8(benchmark::State& state) {
  std::string text;
  while (text.size() < kSize) text += "\xE6\x88\x91\xE4\xB8\xAD";
  for (auto _ : state) benchmark::DoNotOptimize(ReplaceAll(Gbk().LeadBytes(), text, "\xE4\xB8\xAD", "X"));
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

void BM_ReadAndWriteTextFile(benchmark::State& state) {
  const std::string path = (std::filesystem::temp_directory_path() / "quennow-bench-file").string();
  const std::string text = ChineseGbkText(kSize, 0);
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  for (auto _ : state) {
    TextFileContent content = ReadTextFile(path);
    WriteTextFile(Gbk(), path, content.text, content.mark, ExportFormat::ExportKeep);
  }
  std::remove(path.c_str());
  ReportBytes(state, text.size());
}

BENCHMARK(BM_ReplaceAllGbkSparse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAllGbkDense)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAllAdversarialUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnsiTextToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8TextToAnsi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndWriteTextFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quennow::bench

BENCHMARK_MAIN();
