#pragma once
// The conversion tables of a code page as bytes: written at build time from
// the system's converter (the program quennow-table-image), and read back
// at run time instead of asking the converter for every character, which
// costs far more than the run over a small file. The image holds exactly
// what AnsiCodePage builds; a test compares the two for every entry.

#include <string>
#include <string_view>

#include "AnsiCodePage.h"

namespace quennow {

// One page's tables, with its number and converter name.
std::string TableImageOf(const CodePageTables& t);

// Fills `t` from an image of TableImageOf; false when `image` is none or
// damaged (the page is then built from the converter). The big tables are
// read where they are in `image`, which must outlive `t`.
bool LoadTableImage(std::string_view image, CodePageTables& t);

// The image of the page built into the program, or empty: images of several
// pages, each its number (4 bytes), its length (4 bytes) and TableImageOf.
std::string_view BuiltInTableImages();

// The image of page `number` among `images`, or empty.
std::string_view FindTableImage(std::string_view images, int number);

}  // namespace quennow
