// The places that list quennow-cli's options besides --help: the README's
// command-line section, the manual and the three shell completions. An
// option --help gives and one of them lacks is a user left guessing.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "CliInProcess.h"

namespace quennow {
namespace {

bool NameCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

// Whether `name` stands in `text` as a whole (not as the start of a longer name).
bool HasName(const std::string& text, const std::string& name) {
  for (std::size_t p = text.find(name); p != std::string::npos; p = text.find(name, p + 1)) {
    const std::size_t end = p + name.size();
    if (end == text.size() || !NameCharacter(text[end])) return true;
  }
  return false;
}

std::string Source(const std::string& path) {
  std::ifstream file(std::string(QUENNOW_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(CliHelp, EveryOptionIsInTheReadmeTheManualAndTheCompletions) {
  const std::string help = testing::Cli({"--help"}).out;
  std::set<std::string> options;
  for (std::size_t p = help.find("--"); p != std::string::npos; p = help.find("--", p + 2)) {
    std::size_t end = p + 2;
    while (end < help.size() && NameCharacter(help[end])) ++end;
    if (end > p + 2 && help[p + 2] >= 'a' && help[p + 2] <= 'z') options.insert(help.substr(p, end - p));
  }
  ASSERT_GT(options.size(), 20u) << help;
  // The manual writes a hyphen as \-.
  std::string manual = Source("docs/man/quennow-cli.1");
  for (std::size_t p = manual.find("\\-"); p != std::string::npos; p = manual.find("\\-", p)) manual.erase(p, 1);
  const std::vector<std::pair<std::string, std::string>> places = {
      {"README.md", Source("README.md")},
      {"quennow-cli.1", manual},
      {"bash completion", Source("cli/completion/quennow-cli.bash")},
      {"zsh completion", Source("cli/completion/_quennow-cli")},
      {"fish completion", Source("cli/completion/quennow-cli.fish")},
  };
  for (const auto& [place, text] : places) {
    ASSERT_FALSE(text.empty()) << place;
    for (const std::string& name : options) {
      // fish names long options without their dashes.
      const std::string wanted = place == "fish completion" ? "-l " + name.substr(2) : name;
      EXPECT_TRUE(HasName(text, wanted)) << place << " lacks " << name;
    }
  }
}

}  // namespace
}  // namespace quennow
