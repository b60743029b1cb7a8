#pragma once
// The export conversions for a text that arrives in pieces: the bytes and
// the refusals of ExportText's conversions, whatever the cuts, holding one
// piece and the few bytes of a character cut by its end.

#include "AnsiCodePage.h"
#include "ByteText.h"
#include "ConversionRefusal.h"
#include "VectorForm.h"

namespace quennow {

class StreamedConversion {
 public:
  // `encoding` is the text's; `toPage`: to the code page, otherwise to UTF-8.
  // `form` picks the loops' instructions (VectorForm.h); the result is the same with each.
  StreamedConversion(const AnsiCodePage& page, TextEncoding encoding, bool toPage,
                     VectorForm form = FastestVectorForm());

  // Converts the next piece (`last` for the final one, which may be empty)
  // and returns what it gives, valid until the next call. Throws
  // ConversionRefused with the line and column in the whole text.
  const ByteText& Feed(const char* s, std::size_t n, bool last);

 private:
  const AnsiCodePage& page_;
  TextEncoding encoding_;
  bool toPage_;
  VectorForm form_;
  ByteText pending_;  // the cut character in front of the next piece, and that piece
  ByteText out_;
  TextPosition position_;  // where the next piece starts
};

}  // namespace quennow
