/*
 * Fills a code page's lookup tables by asking ICU about single bytes, pairs that begin with a lead
 * byte, and UTF-16 units outside the surrogates. Open checks the page and finds its lead bytes;
 * Tables builds the rest on first use and relies on those lead bytes for the layout of the pairs.
 * EncodeExactly does not use the tables but opens a converter of its own. Copies of an
 * AnsiCodePage share one State, so tables built through one copy serve the others.
 */
#include "AnsiCodePage.h"

#include <unicode/ucnv.h>

#include <memory>
#include <vector>

#include "Failure.h"
#include "Utf8Form.h"

namespace quennow {
namespace {

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

std::string ConverterNameFor(int number) {
  // The bare alias "windows-936" is ambiguous in ICU; this is Microsoft's table.
  if (number == 936) return "windows-936-2000";
  return "windows-" + std::to_string(number);
}

Converter OpenConverter(const std::string& name) {
  UErrorCode error = U_ZERO_ERROR;
  Converter c(ucnv_open(name.c_str(), &error));
  // U_FAILURE ignores warnings, and ICU reports an ambiguous alias only as a warning, so
  // ConverterNameFor has to supply an unambiguous name itself.
  if (U_FAILURE(error) || !c) throw Failure("Unknown code page: ICU has no converter \"" + name + "\"");
  return c;
}

// Whether exactly these bytes are one character of the page: the converter,
// told to stop instead of substituting, takes them whole into one unit.
bool IsOneCharacter(UConverter* stopping, const char* bytes, int length) {
  ucnv_resetToUnicode(stopping);
  UChar units[4];
  UErrorCode error = U_ZERO_ERROR;
  const int32_t n = ucnv_toUChars(stopping, units, 4, bytes, length, &error);
  return U_SUCCESS(error) && n == 1;
}

// Decodes `bytes` as a whole text with the converter's own substitution rule,
// and returns the units that come from the sequence starting at byte 0 and
// how many bytes that sequence took.
DecodeStep DecodeFirstSequence(UConverter* c, UConverter* stopping, const char* bytes, int length) {
  ucnv_resetToUnicode(c);
  UChar units[8];
  int32_t offsets[8];
  UChar* target = units;
  const char* source = bytes;
  UErrorCode error = U_ZERO_ERROR;
  // The flush argument (true) tells ICU that the text ends here, so a lone lead byte is
  // substituted at once instead of being held back for more input.
  ucnv_toUnicode(c, &target, units + 8, &source, bytes + length, offsets, true, &error);
  if (U_FAILURE(error)) throw Failure("Code page converter failed while building its tables");
  DecodeStep step;
  int consumed = length;
  int utf8Length = 0;
  const int produced = static_cast<int>(target - units);
  for (int i = 0; i < produced; ++i) {
    // offsets[i] is the source byte that unit i came from, so the first nonzero one is where the
    // next sequence starts. A pair taken whole gives offsets {0} and consumed stays 2; a pair
    // whose first byte is taken alone gives {0, 1} and consumed becomes 1.
    if (offsets[i] != 0) {
      consumed = offsets[i];
      break;
    }
    // Every byte-oriented page gives at most one unit per character; a page
    // that gave more would need wider tables.
    if (utf8Length != 0) throw Failure("Unsupported code page: a character decodes to more than one unit");
    utf8Length = EncodeUnitUtf8(units[i], step.utf8);
  }
  // Two bytes that become three bytes of UTF-8 are stored as 0x23, or 0xA3 once kNoCharacter is
  // added.
  step.lengths = static_cast<std::uint8_t>(consumed << 4 | utf8Length);
  // Only the consumed bytes are checked, so a second byte that belongs to the next sequence has no
  // say in the verdict.
  if (!IsOneCharacter(stopping, bytes, consumed)) step.lengths |= DecodeStep::kNoCharacter;
  return step;
}

// A byte whose decoding on its own is a truncated character begins a
// double-byte character.
void FindLeadBytes(UConverter* c, CodePageTables& t) {
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    // Must start clean on each pass: ICU functions return without doing anything when handed a
    // failure code, and the truncation looked for here is one.
    UErrorCode error = U_ZERO_ERROR;
    ucnv_resetToUnicode(c);
    ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    UChar unit[4];
    ucnv_toUChars(c, unit, 4, &byte, 1, &error);
    if (error == U_TRUNCATED_CHAR_FOUND) t.leadBytes.Add(static_cast<unsigned char>(b));
  }
}

// Needs t.leadBytes filled beforehand. Two converters run side by side because the answers differ:
// c substitutes and so always yields a decoding, while the stopping one shows whether the bytes
// were a character at all.
void BuildDecoding(UConverter* c, CodePageTables& t) {
  UErrorCode error = U_ZERO_ERROR;
  ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &error);
  Converter stopping = OpenConverter(t.converterName);
  ucnv_setToUCallBack(stopping.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);

  int leads = 0;
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    if (t.leadBytes.Contains(static_cast<unsigned char>(b))) {
      // Lead bytes are numbered densely in ascending order, so pairs needs rows only for them. The
      // third lead byte has index 2, and its pair with 0x41 is at 2 * 256 + 65 = 577.
      t.leadIndex[b] = static_cast<std::uint8_t>(leads++);
      t.leadAtEnd[b] = DecodeFirstSequence(c, stopping.get(), &byte, 1);
    } else {
      t.single[b] = DecodeFirstSequence(c, stopping.get(), &byte, 1);
    }
  }
  t.pairs = std::make_unique<DecodeStep[]>(static_cast<std::size_t>(leads) * 256u);
  for (int b = 0; b < 256; ++b) {
    if (!t.leadBytes.Contains(static_cast<unsigned char>(b))) continue;
    for (int second = 0; second < 256; ++second) {
      const char pair[2] = {static_cast<char>(b), static_cast<char>(second)};
      t.pairs[t.leadIndex[b] * 256u + second] = DecodeFirstSequence(c, stopping.get(), pair, 2);
    }
  }
}

void BuildEncoding(UConverter* c, CodePageTables& t) {
  // make_unique zeroes the entries, so the surrogates skipped below keep length 0 and mapped
  // false.
  t.encode = std::make_unique<EncodeStep[]>(0x10000);
  UErrorCode error = U_ZERO_ERROR;
  ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
  for (unsigned u = 0; u < 0x10000; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;  // only convertible in context
    const UChar unit = static_cast<UChar>(u);
    EncodeStep& step = t.encode[u];
    char bytes[8];
    error = U_ZERO_ERROR;
    ucnv_resetFromUnicode(c);
    int32_t n = ucnv_fromUChars(c, bytes, sizeof bytes, &unit, 1, &error);
    // The bounds on n matter even on success: a unit that converts to no bytes, or to more than
    // the two an EncodeStep holds, falls through to the "?" entry with mapped left false.
    if (U_SUCCESS(error) && n >= 1 && n <= 2) {
      step.length = static_cast<std::uint8_t>(n);
      step.bytes[0] = bytes[0];
      step.bytes[1] = bytes[1];
      step.mapped = true;
    } else if (U_SUCCESS(error) || error == U_INVALID_CHAR_FOUND || error == U_ILLEGAL_CHAR_FOUND) {
      step.length = 1;
      step.bytes[0] = '?';
    } else {
      // Other errors say nothing about the character itself, so the build stops rather than
      // recording a "?" for it.
      throw Failure("Code page converter failed while building its tables");
    }
  }
}

}  // namespace

bool AnsiLeadByteSet::Empty() const {
  for (bool f : flags_) {
    if (f) return false;
  }
  return true;
}

AnsiCodePage AnsiCodePage::Open(int number) {
  auto state = std::make_shared<State>();
  CodePageTables& t = state->tables;
  t.number = number;
  t.converterName = ConverterNameFor(number);
  Converter c = OpenConverter(t.converterName);
  const UConverterType type = ucnv_getType(c.get());
  const bool byteOriented = type == UCNV_SBCS || type == UCNV_DBCS || type == UCNV_MBCS ||
                            type == UCNV_LATIN_1 || type == UCNV_US_ASCII;
  // The size check is needed besides the type, because UCNV_MBCS also covers pages with characters
  // of three or four bytes, which the tables have no room for.
  if (!byteOriented || ucnv_getMaxCharSize(c.get()) > 2) {
    throw Failure("Unsupported code page " + std::to_string(number) +
                  ": only single- and double-byte code pages can be used");
  }
  // Done here and not in Tables, so that LeadBytes can answer without the full tables being built.
  FindLeadBytes(c.get(), t);
  return AnsiCodePage(std::move(state));
}

const CodePageTables& AnsiCodePage::Tables() const {
  // Built on first use: a run that converts nothing (replacement only, in
  // the file's own format) never pays for them.
  std::call_once(state_->built, [this] {
    CodePageTables& t = state_->tables;
    Converter c = OpenConverter(t.converterName);
    BuildDecoding(c.get(), t);
    BuildEncoding(c.get(), t);
    // True only if each byte below 0x80 is no lead byte and both decodes and encodes to itself.
    // AnsiTextToUtf8 relies on this to copy ASCII runs unconverted, and Utf8TextToAnsi to write
    // over its own input.
    bool identity = true;
    for (unsigned b = 0; b < 0x80; ++b) {
      const DecodeStep& d = t.single[b];
      const EncodeStep& e = t.encode[b];
      identity = identity && !t.leadBytes.Contains(static_cast<unsigned char>(b)) && d.Consumed() == 1 &&
                 d.Utf8Length() == 1 && static_cast<unsigned char>(d.utf8[0]) == b && e.length == 1 &&
                 static_cast<unsigned char>(e.bytes[0]) == b;
    }
    t.asciiIsIdentity = identity;
  });
  return state_->tables;
}

bool AnsiCodePage::EncodeExactly(std::u16string_view units, ByteText& out, char32_t& missing) const {
  // A converter holds state and is opened per call, so calls on the same page do not disturb each
  // other.
  Converter c = OpenConverter(state_->tables.converterName);
  UErrorCode error = U_ZERO_ERROR;
  ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
  std::size_t i = 0;
  out.clear();
  while (i < units.size()) {
    // One code point at a time, so that the one the page lacks can be named.
    std::size_t len = 1;
    char32_t cp = units[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      // For D83D DE00 this is 0x10000 + 0xF400 + 0x200 = 0x1F600. A half without its partner skips
      // this and goes to the converter as a single unit.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      len = 2;
    }
    char bytes[16];
    error = U_ZERO_ERROR;
    ucnv_resetFromUnicode(c.get());
    const int32_t n = ucnv_fromUChars(c.get(), bytes, sizeof bytes, reinterpret_cast<const UChar*>(units.data() + i),
                                      static_cast<int32_t>(len), &error);
    if (U_FAILURE(error) || n == 0) {
      missing = cp;
      // Drops what was encoded so far, so a caller that gets false never sees a partial result.
      out.clear();
      return false;
    }
    out.append(bytes, static_cast<std::size_t>(n));
    i += len;
  }
  return true;
}

}  // namespace quennow
