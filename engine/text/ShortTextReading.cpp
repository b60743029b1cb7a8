#include "ShortTextReading.h"

namespace quennow {
namespace {

enum class Script { Rare, Latin, Greek, Cyrillic, Hebrew, Arabic };

struct Range {
  char32_t first;
  char32_t last;
  Script script;
};

// The letters and symbols real text holds; every other code point of
// U+0080..U+07FF (C1 controls, IPA, modifier letters, combining marks,
// Armenian, the rarer letters of each block, points and accents) is rare.
constexpr Range kCommon[] = {
    {0x00A0, 0x00A3, Script::Latin},     // Latin-1: NBSP ¡ ¢ £
    {0x00A5, 0x00A5, Script::Latin},     // ¥
    {0x00A7, 0x00A7, Script::Latin},     // §
    {0x00A9, 0x00AE, Script::Latin},     // © ª « ¬ SHY ®
    {0x00B0, 0x00B3, Script::Latin},     // ° ± ² ³
    {0x00B5, 0x00B7, Script::Latin},     // µ ¶ ·
    {0x00B9, 0x00BD, Script::Latin},     // ¹ º » ¼ ½
    {0x00BF, 0x00CF, Script::Latin},     // ¿ À..Ï
    {0x00D1, 0x00DD, Script::Latin},     // Ñ..Ý
    {0x00DF, 0x00EF, Script::Latin},     // ß à..ï
    {0x00F1, 0x00FD, Script::Latin},     // ñ..ý (not ð þ ÿ: 每 is C3 BF)
    {0x0100, 0x0107, Script::Latin},     // ā ă ą ć
    {0x010C, 0x0113, Script::Latin},     // č ď đ ē
    {0x0118, 0x011F, Script::Latin},     // ę ě ğ
    {0x012A, 0x012B, Script::Latin},     // ī
    {0x0130, 0x0131, Script::Latin},     // İ ı
    {0x0141, 0x0148, Script::Latin},     // ł ń ň
    {0x014C, 0x014D, Script::Latin},     // ō
    {0x0150, 0x0153, Script::Latin},     // ő œ
    {0x0158, 0x0165, Script::Latin},     // ř ś ş š ţ ť
    {0x016A, 0x0171, Script::Latin},     // ū ů ű
    {0x0178, 0x017E, Script::Latin},     // Ÿ ź ż ž
    {0x01CD, 0x01DC, Script::Latin},     // pinyin: ǎ ǐ ǒ ǔ ǖ ǘ ǚ ǜ
    {0x0386, 0x0386, Script::Greek},
    {0x0388, 0x03CE, Script::Greek},     // Α..ω with tonos
    {0x0401, 0x0401, Script::Cyrillic},  // Ё
    {0x0410, 0x044F, Script::Cyrillic},  // А..я
    {0x0451, 0x0451, Script::Cyrillic},  // ё
    {0x0404, 0x0407, Script::Cyrillic},  // Є І Ї (and Ѕ)
    {0x0454, 0x0457, Script::Cyrillic},
    {0x05D0, 0x05EA, Script::Hebrew},    // א..ת
    {0x0621, 0x064A, Script::Arabic},    // ء..ي
};

Script ScriptOf(char32_t c) {
  for (const Range& r : kCommon) {
    if (c >= r.first && c <= r.last) return r.script;
  }
  return Script::Rare;
}

bool LetterOrDigit(int byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

bool LineEnd(int byte) { return byte == LoneWordWatch::kEdge || byte == '\n' || byte == '\r'; }

// The signs and one-letter words that real UTF-8 text holds alone at a line
// end: guillemets and NBSP (French quotes break there), © and ®, and the
// words à, è, é (French, Italian, Portuguese) and ø (Danish "island").
bool StandsAlone(char32_t c) {
  switch (c) {
    case 0x00A0: case 0x00A9: case 0x00AB: case 0x00AE: case 0x00BB:
    case 0x00E0: case 0x00E8: case 0x00E9: case 0x00F8:
      return true;
    default:
      return false;
  }
}

// A word alone: runs longer than two characters are as often words of
// accented Latin (Turkish "ışığı") as GBK words, and the table judges them.
constexpr std::size_t kLoneWordLength = 2;
// Latin-1 and the Latin Extended blocks. Greek and Cyrillic words of one or
// two letters stand alone in real text ("Да", "ні" alone in a message), so
// those scripts are left to the table.
constexpr char32_t kEndOfLatin = 0x0250;

}  // namespace

void LoneWordWatch::Start(int before) {
  inRun_ = true;
  before_ = before;
  length_ = 0;
  allStandAlone_ = true;
  latin_ = true;
}

void LoneWordWatch::Add(char32_t character) {
  ++length_;
  allStandAlone_ = allStandAlone_ && StandsAlone(character);
  latin_ = latin_ && character >= 0x80 && character < kEndOfLatin;
}

void LoneWordWatch::End(int after) {
  inRun_ = false;
  attached_ = attached_ || LetterOrDigit(before_) || LetterOrDigit(after);
  const bool apartInFront = before_ == ' ' || before_ == '\t' || LineEnd(before_);
  loneAtEnd_ = loneAtEnd_ || (apartInFront && LineEnd(after) && latin_ && length_ <= kLoneWordLength &&
                           !allStandAlone_);
}

bool LoneWordWatch::Found() const {
  if (!inRun_) return loneAtEnd_ && !attached_;
  LoneWordWatch ended = *this;
  ended.End(kEdge);
  return ended.Found();
}

bool PlausibleTwoByteReading(const char32_t* characters, std::size_t count) {
  // Latin goes with any one other script (a Greek letter beside "°");
  // two scripts beyond it are a mixture no text is written in, and a
  // letter of one alone is more likely a lone hanzi (小 is Cyrillic С).
  Script other = Script::Latin;
  std::size_t others = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const Script s = ScriptOf(characters[i]);
    if (s == Script::Rare) return false;
    if (s == Script::Latin) continue;
    if (other != Script::Latin && other != s) return false;
    other = s;
    ++others;
  }
  return others != 1;
}

}  // namespace quennow
