// The cost of git's ignore rules in a folder walk: a work tree of 10,000
// files in 10 folders, with a 50-line .gitignore at the top and one in each
// folder, walked with the rules and without them (--no-ignore, which walks
// as a plain folder does). Both walks meet the same files; the rules leave
// out 1 file in 100.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FolderWalk.h"

namespace quennow::bench {
namespace {

// Lines as real projects' ignore files hold them: names, endings, anchored
// paths, folders, "**", classes and a negation.
std::string IgnoreText(int folder) {
  std::string text = "# build output\n";
  const char* lines[] = {"*.o", "*.obj", "*.a", "*.so", "*.dll", "*.exe", "*.pyc", "__pycache__/", "*.class",
                         "build/", "/dist", "out/", "node_modules/", ".DS_Store", "Thumbs.db", "*.swp", "*~",
                         "*.tmp", "*.log", "!important.log", "/coverage", "*.gcda", "*.gcno", "CMakeCache.txt",
                         "CMakeFiles/", "cmake-build-*/", ".idea/", ".vscode/", "*.user", "*.suo", "**/generated/",
                         "docs/_build/", "*.egg-info/", ".tox/", "*.[oa]", "target/", "*.iml", "vendor/bundle",
                         "*.lock", "local.properties", ".gradle/", "*.pid", "*.seed", "lib-cov", "*.lcov", ".env",
                         "*.bak~", "npm-debug.log*", "/tmp"};
  for (const char* line : lines) text += std::string(line) + "\n";
  text += "/only-in-" + std::to_string(folder) + "\n";
  return text;
}

class WorkTree {
 public:
  WorkTree() : root_(std::filesystem::temp_directory_path() / "quennow-walk-bench") {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / ".git");
    std::ofstream(root_ / ".gitignore") << IgnoreText(-1);
    for (int folder = 0; folder < 10; ++folder) {
      const std::filesystem::path dir = root_ / ("folder" + std::to_string(folder));
      std::filesystem::create_directories(dir);
      std::ofstream(dir / ".gitignore") << IgnoreText(folder);
      for (int file = 0; file < 1000; ++file) {
        // One file in 100 is one the rules leave out.
        const std::string name = "file" + std::to_string(file) + (file % 100 == 0 ? ".log" : ".txt");
        std::ofstream(dir / name) << "text\n";
      }
    }
  }
  ~WorkTree() { std::filesystem::remove_all(root_); }
  std::string Path() const { return root_.string(); }

 private:
  std::filesystem::path root_;
};

const WorkTree& Tree() {
  static const WorkTree tree;
  return tree;
}

void Walk(benchmark::State& state, bool withRules) {
  const std::string root = Tree().Path();
  WalkOptions options;
  options.ignored = !withRules;
  for (auto _ : state) {
    auto entries = WalkFolder(root, WalkFor::Run, options);
    benchmark::DoNotOptimize(entries.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 10000);
}

void BM_WalkPlain(benchmark::State& state) { Walk(state, false); }
void BM_WalkWithIgnoreRules(benchmark::State& state) { Walk(state, true); }

BENCHMARK(BM_WalkPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkWithIgnoreRules)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quennow::bench
