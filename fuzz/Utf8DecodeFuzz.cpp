// Utf8TextToAnsi's decoder against ICU's strict reading of UTF-8, with ICU
// itself putting the decoded units into the code page (or finding that it
// cannot); and the strict UTF-8 check against the same reading.

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "AnsiConversion.h"
#include "ConversionRefusal.h"
#include "Utf8Validation.h"
#include "CodePages.h"
#include "FuzzInput.h"

namespace {

// The text as ICU reads UTF-8: strictly (shortest forms only, no surrogate
// halves, nothing above U+10FFFF), or nothing when it is not UTF-8.
std::optional<std::u16string> ReferenceDecode(const std::string& text) {
  UErrorCode error = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &error);
  if (error != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(error)) return std::nullopt;
  std::u16string units(static_cast<std::size_t>(length), u'\0');
  error = U_ZERO_ERROR;
  u_strFromUTF8(reinterpret_cast<UChar*>(units.data()), length, nullptr, text.data(),
                static_cast<int32_t>(text.size()), &error);
  if (U_FAILURE(error)) return std::nullopt;
  return units;
}

// ICU's encoding, stopping at the first unit it cannot carry exactly. A
// character ICU turns into no bytes at all (it drops some invisible ones
// silently) counts as one the page lacks, as it does for the program.
std::optional<std::string> IcuEncode(const char* converter, const std::u16string& units) {
  UErrorCode error = U_ZERO_ERROR;
  std::unique_ptr<UConverter, void (*)(UConverter*)> c(ucnv_open(converter, &error), ucnv_close);
  ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
  std::string out;
  for (std::size_t i = 0; i < units.size();) {
    // One code point at a time: a pair of halves together, anything else alone.
    const bool pair = units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                      units[i + 1] <= 0xDFFF;
    const std::size_t length = pair ? 2 : 1;
    char bytes[16];
    error = U_ZERO_ERROR;
    ucnv_resetFromUnicode(c.get());
    const int32_t n = ucnv_fromUChars(c.get(), bytes, sizeof bytes, reinterpret_cast<const UChar*>(units.data() + i),
                                      static_cast<int32_t>(length), &error);
    if (U_FAILURE(error) || n == 0) return std::nullopt;
    out.append(bytes, static_cast<std::size_t>(n));
    i += length;
  }
  return out;
}

bool IcuTakesAsUtf8(const std::string& text) {
  UErrorCode error = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &error);
  return error == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quennow;
  const std::string text = fuzz::FuzzInput(data, size).Rest();
  const std::optional<std::u16string> units = ReferenceDecode(text);
  for (const AnsiCodePage* page : {&testing::Gbk(), &testing::Latin()}) {
    std::optional<std::string> converted;
    try {
      converted = Utf8TextToAnsi(*page, text);
    } catch (const ConversionRefused&) {
    }
    const std::optional<std::string> expected =
        units ? IcuEncode(page->ConverterName().c_str(), *units) : std::optional<std::string>();
    if (converted != expected) fuzz::Mismatch();
  }
  if (CheckStrictUtf8(text.data(), text.size()).wellFormed != IcuTakesAsUtf8(text)) fuzz::Mismatch();
  return 0;
}
