// The places that list quennow-cli's options besides --help: the README's
// command-line section, the manual and the three shell completions. An
// option --help gives and one of them lacks is a user left guessing.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "CliInProcess.h"

namespace quennow {
namespace {

std::string Source(const std::string& path) {
  std::ifstream file(std::string(QUENNOW_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(CliHelp, EveryOptionIsInTheReadmeTheManualAndTheCompletions) {
  const std::string help = testing::Cli({"--help"}).out;
  std::set<std::string> options;
  const std::regex option("--[a-z][a-z0-9-]*");
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it) {
    options.insert(it->str());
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
      const bool found = std::regex_search(text, std::regex(std::regex_replace(wanted, std::regex("-"), "\\-") +
                                                           "(?![a-z0-9-])"));
      EXPECT_TRUE(found) << place << " lacks " << name;
    }
  }
}

}  // namespace
}  // namespace quennow
