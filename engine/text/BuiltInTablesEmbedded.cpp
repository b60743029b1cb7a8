// The tables of the pages runs use most (936, 54936, 950), made from ICU
// when the program was built (quennow-table-image) and carried in its
// read-only data, so that a run need not open ICU's converter and ask it
// for every character first.

#include "TableImage.h"

#ifndef QUENNOW_TABLE_IMAGES
#error "QUENNOW_TABLE_IMAGES names the file of table images"
#endif

__asm__(".section .rodata\n"
        ".balign 16\n"
        "quennowTableImages:\n"
        ".incbin \"" QUENNOW_TABLE_IMAGES "\"\n"
        "quennowTableImagesEnd:\n"
        ".previous\n");

extern "C" const char quennowTableImages[];
extern "C" const char quennowTableImagesEnd[];

namespace quennow {

std::string_view BuiltInTableImages() {
  return {quennowTableImages, static_cast<std::size_t>(quennowTableImagesEnd - quennowTableImages)};
}

}  // namespace quennow
