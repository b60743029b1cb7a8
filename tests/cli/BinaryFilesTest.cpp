// Files that are not text: a folder run passes them over (a binary format's
// signature, or a NUL byte near the start) and says so; a file in a binary
// format named on the command line is refused unless --binary.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "CliInProcess.h"
#include "OneFile.h"
#include "TempDir.h"

namespace quennow {
namespace {

using namespace std::string_literals;
using testing::Cli;
using testing::CliResult;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

const std::string kPdf = "%PDF-1.4\n/Title (OldCo report)\n/Author (OldCo)\n";
const std::string kNul = "OldCo\0\0\x01\x02"s;

struct Folder {
  Folder() {
    std::filesystem::create_directory(dir.Path() / "d");
    WriteFile(dir / "d/a.txt", "OldCo\n");
    WriteFile(dir / "d/b.pdf", kPdf);
    WriteFile(dir / "d/c.bin", kNul);
    WriteFile(dir / "d/e.docx", "PK\x03\x04"s + std::string(26, '\0') + "[Content_Types].xml OldCo");
  }
  TempDir dir;
};

TEST(CliBinaryFiles, AFolderRunPassesThemOverAndSaysWhy) {
  Folder f;
  const CliResult r = Cli({"-R", "-v", "--summary", "--json", "-f", "OldCo", "-r", "NewCo", f.dir / "d"});
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(ReadFile(f.dir / "d/a.txt"), "NewCo\n");
  EXPECT_EQ(ReadFile(f.dir / "d/b.pdf"), kPdf);
  EXPECT_EQ(ReadFile(f.dir / "d/c.bin"), kNul);
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(f.dir.Path() / "d")) names.insert(entry.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"a.txt", "a.txt.bak", "b.pdf", "c.bin", "e.docx"}));
  for (const auto& [name, reason] : {std::pair<const char*, const char*>{"b.pdf", "not text: PDF"},
                                     {"c.bin", "not text: NUL bytes"}, {"e.docx", "not text: Office Open XML"}}) {
    const std::string path = f.dir / ("d/" + std::string(name));
    EXPECT_NE(r.out.find("{\"path\":\"" + path + "\",\"status\":\"skipped\",\"reason\":\"" + reason + "\"}"),
              std::string::npos) << r.out;
    EXPECT_NE(r.err.find(path + ": passed over, " + reason), std::string::npos) << r.err;
  }
  EXPECT_NE(r.err.find("3 passed over (not text)"), std::string::npos) << r.err;
}

TEST(CliBinaryFiles, NamedOnesInABinaryFormatAreRefusedUnlessBinary) {
  Folder f;
  const CliResult refused = Cli({"-q", "-f", "OldCo", "-r", "NewCo", f.dir / "d/b.pdf"});
  EXPECT_EQ(refused.exit, 1);
  EXPECT_EQ(refused.err, "quennow-cli: Cannot read file \"" + (f.dir / "d/b.pdf") +
                             "\": it is a PDF file, not text (--binary takes it all the same)\n");
  EXPECT_EQ(ReadFile(f.dir / "d/b.pdf"), kPdf);

  // Text with NUL bytes named on its own is taken as it always was.
  EXPECT_EQ(Cli({"-q", "-f", "OldCo", "-r", "NewCo", f.dir / "d/c.bin"}).exit, 0);
  EXPECT_EQ(ReadFile(f.dir / "d/c.bin"), "NewCo\0\0\x01\x02"s);

  EXPECT_EQ(Cli({"-q", "--binary", "-f", "OldCo", "-r", "NewCo", f.dir / "d/b.pdf"}).exit, 0);
  EXPECT_EQ(ReadFile(f.dir / "d/b.pdf"), "%PDF-1.4\n/Title (NewCo report)\n/Author (NewCo)\n");
}

}  // namespace
}  // namespace quennow
