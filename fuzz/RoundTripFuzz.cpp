// Text made only of the code page's characters comes back unchanged from
// UTF-8: Utf8TextToAnsi(AnsiTextToUtf8(x)) == x; and converting it in its own
// room gives the same UTF-8 as converting it into a new text. Raw bytes, with
// whatever is no character in them, convert exactly as the reference decodes
// them (ICU, with what the program refuses under 936 refused), or are refused
// exactly where it finds something that is no character.

#include <unicode/ucnv.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "AnsiConversion.h"
#include "ConversionRefusal.h"
#include "Utf8Form.h"
#include "CodePages.h"
#include "FuzzInput.h"
#include "PrivateUsePairs.h"
#include "ReferenceConverter.h"

namespace {

// Every byte sequence that ICU decodes as exactly one character of the page.
std::vector<std::string> Characters(const char* converter, bool doubleByte) {
  UErrorCode error = U_ZERO_ERROR;
  std::unique_ptr<UConverter, void (*)(UConverter*)> c(ucnv_open(converter, &error), ucnv_close);
  ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
  std::vector<std::string> characters;
  auto consider = [&](const std::string& bytes) {
    UErrorCode e = U_ZERO_ERROR;
    ucnv_resetToUnicode(c.get());
    UChar units[4];
    if (ucnv_toUChars(c.get(), units, 4, bytes.data(), static_cast<int32_t>(bytes.size()), &e) == 1 && U_SUCCESS(e)) {
      characters.push_back(bytes);
    }
  };
  for (int b = 0; b < 256; ++b) consider(std::string(1, static_cast<char>(b)));
  if (doubleByte) {
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        // The codes GB18030 reads as characters of their own are refused
        // under 936 rather than read as private-use characters.
        if (quennow::FindPrivateUsePair(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail))) continue;
        consider({static_cast<char>(lead), static_cast<char>(trail)});
      }
    }
  }
  return characters;
}

// The reference decoding (ICU's, with the codes GB18030 gives characters of
// their own refused under 936, as the program refuses them) as UTF-8 by this
// program's table, or nothing where the reference finds bytes that are no
// character.
std::optional<std::string> ReferenceDecodeToUtf8(const quennow::AnsiCodePage& page, const std::string& bytes) {
  const std::optional<std::u16string> units = quennow::testing::ReferenceDecode(page, bytes);
  if (!units) return std::nullopt;
  std::string out;
  char form[3];
  for (const char16_t unit : *units) out.append(form, static_cast<std::size_t>(quennow::EncodeUnitUtf8(unit, form)));
  return out;
}

std::optional<std::string> Decode(const quennow::AnsiCodePage& page, quennow::ByteText text) {
  try {
    return quennow::AnsiTextToUtf8(page, std::move(text));
  } catch (const quennow::ConversionRefused&) {
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quennow;
  static const std::vector<std::string> gbk = Characters("windows-936-2000", true);
  static const std::vector<std::string> latin = Characters("windows-1252", false);
  const std::string raw(reinterpret_cast<const char*>(data), size);
  fuzz::FuzzInput input(data, size);
  const bool useGbk = (input.Byte() & 1) == 0;
  const std::vector<std::string>& characters = useGbk ? gbk : latin;
  const AnsiCodePage& page = useGbk ? testing::Gbk() : testing::Latin();
  std::string text;
  while (!input.Empty()) {
    const unsigned index = input.Byte() << 8 | input.Byte();
    text += characters[index % characters.size()];
  }
  const ByteText utf8 = AnsiTextToUtf8(page, text);
  if (Utf8TextToAnsi(page, utf8) != text) fuzz::Mismatch();
  // The same conversion in the text's own room (as for a file read whole).
  ByteText withRoom;
  withRoom.reserve(Utf8Room(text.size()));
  withRoom.assign(text);
  if (AnsiTextToUtf8(page, std::move(withRoom)) != utf8) fuzz::Mismatch();

  const std::optional<std::string> expected = ReferenceDecodeToUtf8(page, raw);
  if (Decode(page, raw) != expected) fuzz::Mismatch();
  ByteText rawWithRoom;
  rawWithRoom.reserve(Utf8Room(raw.size()));
  rawWithRoom.assign(raw);
  if (Decode(page, std::move(rawWithRoom)) != expected) fuzz::Mismatch();
  return 0;
}
