// Throughput of the paths a run takes, in bytes of input per second: the
// streamed replacement fed 1 MiB pieces as a run feeds it, the first pass
// over an unmarked file, and whole files through ConvertFile (read, search,
// write beside, rename). Each names in its comment what it is there to check.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "AnsiConversion.h"
#include "ConvertAll.h"
#include "Corpus.h"
#include "StreamedReplacement.h"
#include "TextEncoding.h"

namespace quennow::bench {
namespace {

constexpr std::size_t kSize = 16 << 20;
constexpr std::size_t kPiece = 1 << 20;

const AnsiCodePage& Gbk() {
  static const AnsiCodePage page = AnsiCodePage::Open(936);
  return page;
}

void ReportBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// Feeds `text` in pieces to a fresh replacement and collects what it hands
// on into a buffer kept from one iteration to the next, as a run's write
// buffer is.
// `make` gives the replacement for each iteration.
template <class MakeReplacement>
void FeedInPieces(benchmark::State& state, const std::string& text, MakeReplacement make) {
  ByteText out;
  out.reserve(2 * kPiece);
  for (auto _ : state) {
    StreamedReplacement streamed = make();
    const StreamedReplacement::Emit emit = [&](const char* data, std::size_t size, bool) {
      if (out.size() + size > 2 * kPiece) out.clear();
      out.append(data, size);
    };
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
      const std::size_t n = std::min(kPiece, text.size() - at);
      streamed.Feed(text.data() + at, n, at + n == text.size(), emit);
    }
    benchmark::DoNotOptimize(out.data());
  }
  ReportBytes(state, text.size());
}

// The same for one search text and its replacement.
void FeedInPieces(benchmark::State& state, TextEncoding encoding, const std::string& text, const ByteText& search,
                  const ByteText& replacement) {
  FeedInPieces(state, text, [&] { return StreamedReplacement(Gbk(), encoding, search, replacement); });
}

// A table of pairs, fed as BM_RunReplaceGbkSparse feeds its one pair: the
// automaton's one look-up per byte, read backwards a block at a time, and
// the character rule for the places it notes. 1,000 two-character words of
// the text, each found a few times, against one.
void FeedTableInPieces(benchmark::State& state, std::size_t pairs) {
  const std::string text = ChineseGbkText(kSize, 64 << 10);
  std::vector<ReplacementPair> table;
  for (const std::string& word : GbkWordsIn(text, pairs, 2)) table.push_back({word, "\xA1\xBE" + word + "\xA1\xBF"});
  const ReplacementTable replacements(Gbk(), table);
  FeedInPieces(state, text, [&] { return StreamedReplacement(Gbk(), TextEncoding::CodePage, replacements); });
}

void BM_RunReplaceGbkTable2(benchmark::State& state) { FeedTableInPieces(state, 2); }
void BM_RunReplaceGbkTable1000(benchmark::State& state) { FeedTableInPieces(state, 1000); }

// The candidate scan and the lead-byte rule with few occurrences: the
// 64-position blocks of OccurrenceSearch.h and the scan of CandidateScan.h.
void BM_RunReplaceGbkSparse(benchmark::State& state) {
  FeedInPieces(state, TextEncoding::CodePage, ChineseGbkText(kSize, 64 << 10), kMarkerGbk, kReplacementGbk);
}

// Many occurrences: the cost of handing on bytes between them.
void BM_RunReplaceGbkDense(benchmark::State& state) {
  FeedInPieces(state, TextEncoding::CodePage, ChineseGbkText(kSize, 64), kMarkerGbk, kReplacementGbk);
}

// "中" (D6 D0) in GBK repeated, searched for D0 D6: a match between every two
// characters, each behind an odd run of lead bytes and rejected. Checks that
// the walk back over lead bytes stays linear (the known-ground bound).
void BM_RunReplaceAdversarialGbk(benchmark::State& state) {
  std::string text;
  while (text.size() < kSize) text += "\xD6\xD0";
  FeedInPieces(state, TextEncoding::CodePage, text, "\xD0\xD6", "X");
}

// UTF-8 text: the same scan without the lead-byte rule.
void BM_RunReplaceUtf8Sparse(benchmark::State& state) {
  FeedInPieces(state, TextEncoding::Utf8, AnsiTextToUtf8(Gbk(), ChineseGbkText(kSize, 64 << 10)), kMarkerGbk,
               kReplacementGbk);
}

// The first pass over an unmarked UTF-8 file: the strict UTF-8 check of
// Utf8Validation.cpp over the whole file (a GBK file settles at its first
// Chinese character).
void BM_RunFirstPassUtf8Chinese(benchmark::State& state) {
  const std::string text = AnsiTextToUtf8(Gbk(), ChineseGbkText(kSize, 0));
  for (auto _ : state) {
    UnmarkedTextCheck check;
    for (std::size_t at = 0; at < text.size() && !check.Settled(); at += kPiece) {
      check.Feed(text.data() + at, std::min(kPiece, text.size() - at));
    }
    benchmark::DoNotOptimize(check.Result(Gbk()));
  }
  ReportBytes(state, text.size());
}

// A file in a folder of its own, removed with every backup the runs made at
// the end (a run over a changed file whose ".bak" exists keeps the older
// backup and numbers the new one, so one run per iteration adds a file).
class BenchFile {
 public:
  explicit BenchFile(const std::string& content)
      : folder_(std::filesystem::temp_directory_path() / ("quennow-run-bench-" + std::to_string(getpid()))),
        path_((folder_ / "bench.txt").string()),
        content_(content) {
    std::filesystem::create_directories(folder_);
    Reset();
  }
  ~BenchFile() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  BenchFile(const BenchFile&) = delete;
  BenchFile& operator=(const BenchFile&) = delete;
  // The content as it was at the start, and no backups.
  void Reset() const {
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) std::filesystem::remove(entry.path());
    std::ofstream(path_, std::ios::binary | std::ios::trunc)
        .write(content_.data(), static_cast<std::streamsize>(content_.size()));
  }
  const std::string& Path() const { return path_; }

 private:
  std::filesystem::path folder_;
  std::string path_;
  std::string content_;
};

// Whole runs over one GBK file whose content each run leaves as it was (the
// search text replaced by itself, or nothing found), so no iteration needs
// the file written again. The backup exists after the first run; later runs
// replace the path directly, as a second run over a folder does.
void RunOverUnchangedFile(benchmark::State& state, const ByteText& search) {
  const std::string text = ChineseGbkText(kSize, 64 << 10);
  const BenchFile file(text);
  RunBuffers buffers;
  const RunSettings settings{search, search, ExportFormat::ExportKeep};
  for (auto _ : state) benchmark::DoNotOptimize(ConvertFile(Gbk(), file.Path(), settings, buffers));
  ReportBytes(state, text.size());
}

// Nothing found: the search pass and then the kernel's copy (copy_file_range).
void BM_RunFileNoMatch(benchmark::State& state) { RunOverUnchangedFile(state, "\xC3\xBB\xD3\xD0\xB5\xC4"); }

// Occurrences all through the file: pieces written through the run's buffers.
void BM_RunFileReplace(benchmark::State& state) { RunOverUnchangedFile(state, kMarkerGbk); }

// A whole run converting a GBK file to UTF-8 (the file is written back as
// GBK between runs, outside the timing).
void BM_RunFileGbkToUtf8(benchmark::State& state) {
  const std::string text = ChineseGbkText(kSize, 0);
  const BenchFile file(text);
  RunBuffers buffers;
  const RunSettings settings{"", "", ExportFormat::ExportUtf8};
  for (auto _ : state) {
    state.PauseTiming();
    file.Reset();
    state.ResumeTiming();
    benchmark::DoNotOptimize(ConvertFile(Gbk(), file.Path(), settings, buffers));
  }
  ReportBytes(state, text.size());
}

BENCHMARK(BM_RunReplaceGbkSparse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunReplaceGbkTable2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunReplaceGbkTable1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunReplaceGbkDense)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunReplaceAdversarialGbk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunReplaceUtf8Sparse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunFirstPassUtf8Chinese)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunFileNoMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunFileReplace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunFileGbkToUtf8)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quennow::bench
