/*
 * Reads a table of find and replace texts, and renders such texts for messages. PairsInFile loads
 * the whole input, cuts it into lines and splits each at its raw tab before Unescaped decodes the
 * halves, so an escaped tab is never taken for the separator. The first bad line throws, and no
 * pairs are returned. ShownPairText goes the other way.
 */
#include "PairsFile.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>

#include "CliOptions.h"
#include "DisplayText.h"
#include "FailureText.h"

namespace quennow {
namespace {

std::string ReadAll(std::istream& in) {
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One text of a line with its escapes taken out.
std::string Unescaped(const std::string& text, const std::string& origin) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      result += text[i];
      continue;
    }
    // '\0' stands for a backslash that ends the text; it falls to the default case and is refused.
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    switch (next) {
      case 't': result += '\t'; break;
      case 'n': result += '\n'; break;
      case '\\': result += '\\'; break;
      case '#': result += '#'; break;
      default:
        throw UsageError{origin + ": unknown escape '\\" + (next == '\0' ? std::string() : std::string(1, next)) +
                         "' (write \\\\ for a backslash; \\t, \\n and \\# are the others)"};
    }
    // Steps over the escaped character, so two backslashes and a t give one backslash and a t, not
    // a tab.
    ++i;
  }
  return result;
}

}  // namespace

std::vector<TypedPair> PairsInFile(const std::string& path, std::istream* in, SystemCalls& sys) {
  std::string text;
  const std::string name = path == "-" ? std::string("standard input") : EscapeForDisplay(path);
  if (path == "-") {
    if (in != nullptr) text = ReadAll(*in);
  } else {
    // A stream, as for --files-from: the table may come through a pipe.
#ifdef _WIN32
    std::ifstream file(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary);
#else
    std::ifstream file(path, std::ios::binary);
#endif
    if (!file) throw UsageError{CannotOpenText(path, errno != 0 ? errno : ENOENT, sys)};
    text = ReadAll(file);
  }
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  std::vector<TypedPair> pairs;
  std::size_t start = 0;
  // Skipped lines are counted too, so the number in a message matches the line in the file.
  for (std::size_t number = 1; start < text.size(); ++number) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // Goes before the empty test, so a blank line ending in CR LF is skipped as well.
    if (line.ends_with('\r')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::string origin = name + " line " + std::to_string(number);
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) {
      throw UsageError{origin + ": no tab between the text to find and its replacement"};
    }
    if (line.find('\t', tab + 1) != std::string::npos) {
      throw UsageError{origin + ": more than one tab (write \\t for a tab in a text)"};
    }
    // Either half may be empty here: a line ending in its tab gives an empty replacement.
    pairs.push_back({Unescaped(line.substr(0, tab), origin), Unescaped(line.substr(tab + 1), origin), origin});
  }
  return pairs;
}

std::string ShownPairText(const std::string& text) {
  std::string escaped;
  // Escapes first, since EscapeForDisplay would show a tab as \x09; the backslashes it adds itself
  // stay single.
  for (const char c : text) {
    if (c == '\t') {
      escaped += "\\t";
    } else if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\\') {
      escaped += "\\\\";
    } else {
      escaped += c;
    }
  }
  return EscapeForDisplay(escaped);
}

}  // namespace quennow
