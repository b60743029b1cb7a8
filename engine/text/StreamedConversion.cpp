/*
 * Converts a text piece by piece, keeping between calls the bytes not yet consumed and the
 * position reached in the whole text. Each Feed puts the kept bytes in front of the new piece,
 * lets one of four piece converters take what it can, moves the position on and keeps the rest.
 */
#include "StreamedConversion.h"

#include "AnsiConversion.h"
#include "Utf16Text.h"

namespace quennow {

StreamedConversion::StreamedConversion(const AnsiCodePage& page, TextEncoding encoding, bool toPage,
                                       VectorForm form)
    : page_(page), encoding_(encoding), toPage_(toPage), form_(form) {}

const ByteText& StreamedConversion::Feed(const char* s, std::size_t n, bool last) {
  const char* data = s;
  std::size_t size = n;
  if (!pending_.empty()) {
    pending_.append(s, n);
    data = pending_.data();
    size = pending_.size();
  }
  std::size_t taken = 0;
  // The refusals count lines and columns on the UTF-16 text itself, and on
  // what the other two become.
  if (encoding_ == TextEncoding::Utf16Le) {
    // The converters are given the position of the data's first byte, so it moves on only after
    // they return.
    taken = toPage_ ? Utf16LePieceToAnsi(page_, data, size, last, position_, out_)
                    : Utf16LePieceToUtf8(data, size, last, position_, out_);
    position_ = AdvanceUtf16(position_, data, taken);
  } else if (toPage_) {
    taken = Utf8PieceToAnsi(page_, data, size, last, position_, out_, form_);
    position_ = AdvanceAnsi(position_, page_.LeadBytes(), out_.data(), out_.size());
  } else {
    taken = AnsiPieceToUtf8(page_, data, size, last, position_, out_, form_);
    position_ = AdvanceUtf8(position_, out_.data(), out_.size());
  }
  if (data == s) {
    pending_.assign(s + taken, n - taken);
  } else {
    pending_.erase(0, taken);
  }
  return out_;
}

}  // namespace quennow
