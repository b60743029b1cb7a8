#include "AnsiCodePage.h"

#include <charconv>
#include <memory>

#include "Failure.h"
#include "PrivateUsePairs.h"
#include "TableImage.h"
#include "Utf8Form.h"

namespace quennow {
namespace {

DecodeStep StepOf(const DecodedSequence& decoded) {
  DecodeStep step;
  const int utf8Length = decoded.hasUnit ? EncodeUnitUtf8(decoded.unit, step.utf8) : 0;
  step.lengths = static_cast<std::uint8_t>(decoded.consumed << 4 | utf8Length);
  if (!decoded.character) step.lengths |= DecodeStep::kNoCharacter;
  return step;
}

// The entry for bytes that read as `c` (PrivateUsePairs.h), consuming `consumed`.
DecodeStep StepOfCharacter(char32_t c, int consumed) {
  if (c < 0x10000) {
    DecodedSequence decoded;
    decoded.consumed = consumed;
    decoded.hasUnit = true;
    decoded.unit = static_cast<char16_t>(c);
    decoded.character = true;
    return StepOf(decoded);
  }
  DecodeStep step;
  const char32_t beyond = c - 0x10000;
  step.utf8[0] = static_cast<char>(beyond & 0xFF);
  step.utf8[1] = static_cast<char>(beyond >> 8 & 0xFF);
  step.utf8[2] = static_cast<char>(beyond >> 16);
  step.lengths = DecodeStep::kSupplementaryPair;
  return step;
}

EncodeStep PairStep(const PrivateUsePair& p) {
  EncodeStep step;
  step.length = 2;
  step.mapped = true;
  step.bytes[0] = static_cast<char>(p.bytes >> 8);
  step.bytes[1] = static_cast<char>(p.bytes & 0xFF);
  return step;
}

void FindLeadBytes(CodePageConverter& c, CodePageTables& t) {
  for (int b = 0; b < 256; ++b) {
    if (c.IsLeadByte(static_cast<unsigned char>(b))) t.leadBytes.Add(static_cast<unsigned char>(b));
  }
}

void BuildDecoding(CodePageConverter& c, CodePageTables& t) {
  int leads = 0;
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    if (t.leadBytes.Contains(static_cast<unsigned char>(b))) {
      t.leadIndex[b] = static_cast<std::uint8_t>(leads++);
      t.leadAtEnd[b] = StepOf(c.DecodeFirst(&byte, 1));
    } else {
      t.single[b] = StepOf(c.DecodeFirst(&byte, 1));
    }
  }
  int first = 0;
  while (first < 256 && !t.leadBytes.Contains(static_cast<unsigned char>(first))) ++first;
  if (leads > 0 && first + leads <= 256) {
    bool oneRange = true;
    for (int b = first; b < first + leads; ++b) oneRange = oneRange && t.leadBytes.Contains(static_cast<unsigned char>(b));
    t.leadsInOneRange = oneRange;
    t.firstLead = static_cast<std::uint8_t>(first);
    t.lastLead = static_cast<std::uint8_t>(first + leads - 1);
  }
  t.pairs = LookupTable<DecodeStep>::Owned(static_cast<std::size_t>(leads) * 256u);
  for (int b = 0; b < 256; ++b) {
    if (!t.leadBytes.Contains(static_cast<unsigned char>(b))) continue;
    for (int second = 0; second < 256; ++second) {
      const char pair[2] = {static_cast<char>(b), static_cast<char>(second)};
      DecodeStep& step = t.pairs.Writable(t.leadIndex[b] * 256u + second);
      const auto trail = static_cast<unsigned char>(second);
      const PrivateUsePair* special = FindPrivateUsePair(static_cast<unsigned char>(b), trail);
      if (t.leadBytes.FourByteForms() && IsFourByteDigit(trail)) {
        step.lengths = DecodeStep::kFourByteStart;
      } else if (t.leadBytes.FourByteForms() && special != nullptr) {
        // GB18030 as revised in 2022, whatever the system's table says.
        step = StepOfCharacter(special->character, 2);
      } else {
        const DecodedSequence decoded = c.DecodeFirst(pair, 2);
        step = StepOf(decoded);
        // Under 936 these bytes are GB18030 text that 936 would turn into
        // private-use characters, silently: refused, so that the run can
        // point to GB18030. A system whose 936 reads them otherwise keeps
        // its reading.
        if (t.number == kGbkCodePage && special != nullptr && decoded.character && decoded.consumed == 2 &&
            decoded.unit == special->privateUse) {
          step.lengths |= DecodeStep::kNoCharacter;
        }
      }
    }
  }
}

// The four-byte forms of the Basic Multilingual Plane, as the converter reads
// each on its own.
void BuildFourByteDecoding(CodePageConverter& c, CodePageTables& t) {
  if (!t.leadBytes.FourByteForms()) return;
  t.fourBytes = LookupTable<DecodeStep>::Owned(kFourByteBmpCount);
  for (std::uint32_t number = 0; number < kFourByteBmpCount; ++number) {
    char form[4];
    FourByteFormOf(number, form);
    DecodeStep& step = t.fourBytes.Writable(number);
    step = StepOf(c.DecodeFirst(form, 4));
    // Bytes the converter does not take whole are no character here: the
    // walk steps over four bytes or stops.
    if (step.Consumed() != 4) step.lengths = DecodeStep::kNoFourByteCharacter;
  }
  // The forms the 2005 table gave the characters that now have two bytes
  // still read as those characters.
  for (const PrivateUsePair& p : PrivateUsePairs()) {
    if (p.fourByteForm != 0) t.fourBytes.Writable(p.fourByteForm) = StepOfCharacter(p.character, 4);
  }
}

void BuildEncoding(CodePageConverter& c, CodePageTables& t) {
  t.encode = LookupTable<EncodeStep>::Owned(0x10000);
  std::string bytes;
  for (unsigned u = 0; u < 0x10000; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;  // only convertible in context
    const char16_t unit = static_cast<char16_t>(u);
    EncodeStep& step = t.encode.Writable(u);
    const bool exact = c.EncodeExactly(std::u16string_view(&unit, 1), bytes);
    const auto* form = reinterpret_cast<const unsigned char*>(bytes.data());
    if (exact && bytes.size() <= 2) {
      step.length = static_cast<std::uint8_t>(bytes.size());
      step.bytes[0] = bytes[0];
      step.bytes[1] = bytes.size() == 2 ? bytes[1] : '\0';
      step.mapped = true;
    } else if (exact && t.leadBytes.FourByteForms() && bytes.size() == 4 && IsFourByteForm(form) &&
               FourByteNumber(form) < kFourByteBmpCount) {
      const std::uint32_t number = FourByteNumber(form);
      step.length = 4;
      step.bytes[0] = static_cast<char>(number & 0xFF);
      step.bytes[1] = static_cast<char>(number >> 8);
      step.mapped = true;
    } else {
      step.length = 1;
      step.bytes[0] = '?';
    }
  }
  // GB18030 as revised in 2022: these characters take two bytes, and the
  // private-use units the 2005 table gave those bytes are written the same.
  if (t.leadBytes.FourByteForms()) {
    for (const PrivateUsePair& p : PrivateUsePairs()) {
      if (p.character < 0x10000) t.encode.Writable(p.character) = PairStep(p);
      if (p.moved) t.encode.Writable(p.privateUse) = PairStep(p);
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

CodePageConverter& AnsiCodePage::State::Converter() {
  if (!converter) converter.emplace(CodePageConverter::Open(tables.number));
  return *converter;
}

AnsiCodePage AnsiCodePage::Open(int number) { return OpenWith(number, true); }

AnsiCodePage AnsiCodePage::OpenFromConverter(int number) { return OpenWith(number, false); }

AnsiCodePage AnsiCodePage::OpenWith(int number, bool builtInTables) {
  auto state = std::make_shared<State>();
  CodePageTables& t = state->tables;
  if (builtInTables && LoadTableImage(FindTableImage(BuiltInTableImages(), number), t) && t.number == number) {
    state->builtIn = true;
    return AnsiCodePage(std::move(state));
  }
  t = CodePageTables{};
  t.number = number;
  CodePageConverter& c = state->Converter();
  t.converterName = c.Name();
  FindLeadBytes(c, t);
  if (number == kGb18030CodePage) t.leadBytes.SetFourByteForms();
  return AnsiCodePage(std::move(state));
}

const CodePageTables& AnsiCodePage::Tables() const {
  // Built on first use: a run that converts nothing (replacement only, in
  // the file's own format) never pays for them.
  if (state_->builtIn) return state_->tables;
  std::call_once(state_->built, [this] {
    CodePageTables& t = state_->tables;
    {
      const std::lock_guard lock(state_->converterMutex);
      CodePageConverter& c = state_->Converter();
      BuildDecoding(c, t);
      BuildFourByteDecoding(c, t);
      BuildEncoding(c, t);
    }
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
  const std::lock_guard lock(state_->converterMutex);
  std::string bytes;
  std::size_t i = 0;
  out.clear();
  while (i < units.size()) {
    // One code point at a time, so that the one the page lacks can be named.
    std::size_t len = 1;
    char32_t cp = units[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      len = 2;
    }
    const PrivateUsePair* moved = Number() == kGb18030CodePage ? FindMovedCharacter(cp) : nullptr;
    if (moved != nullptr) {
      bytes = {static_cast<char>(moved->bytes >> 8), static_cast<char>(moved->bytes & 0xFF)};
    } else if (state_->builtIn && (len == 1 || state_->tables.leadBytes.FourByteForms())) {
      // The built-in tables answer as the converter would, without opening
      // it: a unit by its entry (a surrogate half has none), a code point
      // beyond U+FFFF on GB18030 by its place in order.
      char form[4];
      std::size_t n = 0;
      if (len == 2) {
        FourByteFormOf(kFourByteSupplementaryStart + (cp - 0x10000), form);
        n = 4;
      } else if (const EncodeStep& step = state_->tables.encode[cp]; step.mapped) {
        n = step.WriteTo(form);
      } else {
        missing = cp;
        out.clear();
        return false;
      }
      bytes.assign(form, n);
    } else if (!state_->Converter().EncodeExactly(units.substr(i, len), bytes)) {
      missing = cp;
      out.clear();
      return false;
    }
    out += bytes;
    i += len;
  }
  return true;
}

std::optional<int> ParseCodePageNumber(std::string_view text) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || number <= 0 || number > 65535) {
    return std::nullopt;
  }
  return number;
}

const AnsiCodePage* Gb18030Page() {
  static const std::optional<AnsiCodePage> page = []() -> std::optional<AnsiCodePage> {
    try {
      return AnsiCodePage::Open(kGb18030CodePage);
    } catch (const Failure&) {
      return std::nullopt;
    }
  }();
  return page ? &*page : nullptr;
}

}  // namespace quennow
