#include "Big5Check.h"

#include <cstring>

namespace quennow {

void Big5Check::Pair(unsigned char lead, unsigned char trail) {
  ++characters_;
  // Big5's lead bytes are A1..F9, its trail bytes 40..7E and A1..FE; GBK's
  // own characters beyond them (81..A0 leads, 80..A0 trails) are no Big5.
  const bool lowTrail = trail <= 0x7E;
  if (lead < 0xA1 || lead > 0xF9 || !(lowTrail || trail >= 0xA1)) {
    notBig5_ = true;
    return;
  }
  // What GBK makes of a Big5 character that real GBK text hardly holds:
  // A1..A7 with a low trail and AA..AF, F8.. with a high one are its
  // user-defined area; A4..A5 with a high trail kana; A8..A9 with a low
  // trail rare symbols. (Greek and Cyrillic, A6..A7 with a high trail, and
  // box drawing, A9 with one, are left out: GBK text on mathematics or a
  // tree of folders holds them.)
  const bool sign = (lead <= 0xA7 && lowTrail) || (lead >= 0xAA && lead <= 0xAF && !lowTrail) ||
                    (lead >= 0xF8 && !lowTrail) || (lead >= 0xA4 && lead <= 0xA5) ||
                    ((lead == 0xA8 || lead == 0xA9) && lowTrail);
  signs_ += sign ? 1 : 0;
}

void Big5Check::Feed(const char* s, std::size_t n) {
  const auto* u = reinterpret_cast<const unsigned char*>(s);
  std::size_t i = 0;
  if (lead_ >= 0 && n > 0) {
    const auto lead = static_cast<unsigned char>(lead_);
    lead_ = -1;
    if (u[0] >= 0x40) {
      Pair(lead, u[0]);
      i = 1;
    } else {
      notBig5_ = true;
    }
  }
  while (i < n && !Decided()) {
    // ASCII, eight bytes at a time: most of the text that is not Chinese.
    std::uint64_t word = 0;
    if (i + 8 <= n) {
      std::memcpy(&word, u + i, 8);
      if ((word & 0x8080808080808080u) == 0) {
        i += 8;
        continue;
      }
    }
    const unsigned char b = u[i];
    if (b < 0x80) {
      ++i;
    } else if (b == 0x80 || b == 0xFF) {
      notBig5_ = true;  // € in GBK; neither leads a Big5 character
    } else if (i + 1 == n) {
      lead_ = b;
      ++i;
    } else if (u[i + 1] < 0x40) {
      notBig5_ = true;  // a lead byte with no trail byte
    } else {
      Pair(b, u[i + 1]);
      i += 2;
    }
  }
}

bool Big5Check::ReadsAsBig5() const {
  return !notBig5_ && signs_ >= kLeastSigns && signs_ * kSignShare >= characters_;
}

}  // namespace quennow
