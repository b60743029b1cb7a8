#pragma once
// Telling Big5 text (code page 950) from GBK. Both write a character as a
// lead byte of 0x81 and up and one trail byte, and their ranges overlap:
// Big5 text is nearly always well-formed GBK too, but reads as the wrong
// characters. What tells them apart is what the GBK reading holds. Big5's
// commonest characters and its punctuation (， is A1 41) lie where GBK has
// its user-defined area, kana and rare symbols,
// which real GBK text hardly ever uses; quennow-real-text measures both.

#include <cstddef>
#include <cstdint>

namespace quennow {

// Fed a text in pieces cut anywhere, as code-page text; then ask ReadsAsBig5.
class Big5Check {
 public:
  // The double-byte characters looked at: enough to tell real text, few
  // enough to cost nothing next to a conversion of a large file.
  static constexpr std::size_t kCharacters = 4096;
  // At least this many signs of Big5, and one in kSignShare of the
  // characters (Big5 files measured over a third, GBK files under 1%).
  static constexpr std::size_t kLeastSigns = 2;
  static constexpr std::size_t kSignShare = 5;
  static constexpr std::size_t kFewCharacters = 256;
  static constexpr std::size_t kRareShare = 20;

  void Feed(const char* s, std::size_t n);
  // More text changes nothing. Text with hardly any sign of Big5 after a
  // few hundred characters is GBK: in Big5 they are a third and more of
  // every real file measured, in GBK under 1%.
  bool Decided() const {
    return notBig5_ || characters_ >= kCharacters || (characters_ >= kFewCharacters && signs_ * kRareShare < characters_);
  }
  bool ReadsAsBig5() const;

 private:
  void Pair(unsigned char lead, unsigned char trail);

  std::size_t characters_ = 0;
  std::size_t signs_ = 0;
  bool notBig5_ = false;  // a byte pair Big5 has no such form for
  int lead_ = -1;         // a lead byte the last piece ended with
};

}  // namespace quennow
