// quennow-table-image FILE: writes the tables of the pages built into the
// program (TableImage.h), made from the system's converter, to FILE.

#include <cstdio>
#include <fstream>
#include <string>

#include "AnsiCodePage.h"
#include "Failure.h"
#include "TableImage.h"

// Builds the images of the three pages in memory and opens FILE only after that, so a page that
// fails to open leaves an existing file as it was. Returns 2 for a wrong argument count, 1 for a
// caught exception.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quennow-table-image FILE\n");
    return 2;
  }
  try {
    std::string images;
    for (const int number : {quennow::kGbkCodePage, quennow::kGb18030CodePage, quennow::kBig5CodePage}) {
      const std::string image = quennow::TableImageOf(quennow::AnsiCodePage::Open(number).Tables());
      const auto put = [&](std::uint32_t n) { images.append(reinterpret_cast<const char*>(&n), sizeof n); };
      put(static_cast<std::uint32_t>(number));
      put(static_cast<std::uint32_t>(image.size()));
      images += image;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(images.data(), static_cast<std::streamsize>(images.size()));
    // Closing flushes what is still buffered, so a write that fails this late still shows in the
    // test below.
    out.close();
    if (!out) throw quennow::Failure(std::string("cannot write ") + argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quennow-table-image: %s\n", e.what());
    return 1;
  }
  return 0;
}
