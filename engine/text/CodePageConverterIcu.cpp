// The code-page converter on Linux: ICU's "windows-<N>" tables.

#include <unicode/ucnv.h>

#include "CodePageConverter.h"
#include "Failure.h"

namespace quennow {
namespace {

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

std::string ConverterNameFor(int number) {
  // The bare alias "windows-936" is ambiguous in ICU; this is Microsoft's table.
  if (number == 936) return "windows-936-2000";
  if (number == kGb18030CodePage) return "gb18030";
  return "windows-" + std::to_string(number);
}

Converter OpenConverter(const std::string& name) {
  UErrorCode error = U_ZERO_ERROR;
  Converter c(ucnv_open(name.c_str(), &error));
  if (U_FAILURE(error) || !c) throw Failure("Unknown code page: ICU has no converter \"" + name + "\"");
  return c;
}

}  // namespace

struct CodePageConverter::Impl {
  std::string name;
  Converter substituting;  // the converter's own rule for bytes that are no character
  Converter stopping;      // stops instead of substituting, in both directions
};

CodePageConverter::CodePageConverter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CodePageConverter::CodePageConverter(CodePageConverter&&) noexcept = default;
CodePageConverter& CodePageConverter::operator=(CodePageConverter&&) noexcept = default;
CodePageConverter::~CodePageConverter() = default;

CodePageConverter CodePageConverter::Open(int number) {
  auto impl = std::make_unique<Impl>();
  impl->name = ConverterNameFor(number);
  impl->substituting = OpenConverter(impl->name);
  const UConverterType type = ucnv_getType(impl->substituting.get());
  const bool byteOriented = type == UCNV_SBCS || type == UCNV_DBCS || type == UCNV_MBCS ||
                            type == UCNV_LATIN_1 || type == UCNV_US_ASCII;
  // GB18030's four-byte forms have tables of their own (AnsiCodePage.h).
  const int longest = number == kGb18030CodePage ? 4 : 2;
  if (!byteOriented || ucnv_getMaxCharSize(impl->substituting.get()) > longest) {
    throw Failure("Unsupported code page " + std::to_string(number) +
                  ": only single- and double-byte code pages can be used");
  }
  impl->stopping = OpenConverter(impl->name);
  UErrorCode error = U_ZERO_ERROR;
  ucnv_setToUCallBack(impl->substituting.get(), UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &error);
  ucnv_setToUCallBack(impl->stopping.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
  ucnv_setFromUCallBack(impl->stopping.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
  if (U_FAILURE(error)) throw Failure("Code page converter failed while opening");
  return CodePageConverter(std::move(impl));
}

const std::string& CodePageConverter::Name() const { return impl_->name; }

// A byte whose decoding on its own is a truncated character begins a
// double-byte character.
bool CodePageConverter::IsLeadByte(unsigned char b) {
  const char byte = static_cast<char>(b);
  UErrorCode error = U_ZERO_ERROR;
  ucnv_resetToUnicode(impl_->stopping.get());
  UChar unit[4];
  ucnv_toUChars(impl_->stopping.get(), unit, 4, &byte, 1, &error);
  return error == U_TRUNCATED_CHAR_FOUND;
}

DecodedSequence CodePageConverter::DecodeFirst(const char* bytes, int length) {
  UConverter* c = impl_->substituting.get();
  ucnv_resetToUnicode(c);
  UChar units[8];
  int32_t offsets[8];
  UChar* target = units;
  const char* source = bytes;
  UErrorCode error = U_ZERO_ERROR;
  ucnv_toUnicode(c, &target, units + 8, &source, bytes + length, offsets, true, &error);
  if (U_FAILURE(error)) throw Failure("Code page converter failed while building its tables");
  DecodedSequence decoded;
  decoded.consumed = length;
  const int produced = static_cast<int>(target - units);
  for (int i = 0; i < produced; ++i) {
    if (offsets[i] != 0) {
      decoded.consumed = offsets[i];
      break;
    }
    // Every byte-oriented page gives at most one unit per character; a page
    // that gave more would need wider tables.
    if (decoded.hasUnit) throw Failure("Unsupported code page: a character decodes to more than one unit");
    decoded.hasUnit = true;
    decoded.unit = static_cast<char16_t>(units[i]);
  }
  // Whether exactly these bytes are one character: the stopping converter
  // takes them whole into one unit.
  ucnv_resetToUnicode(impl_->stopping.get());
  UChar whole[4];
  error = U_ZERO_ERROR;
  const int32_t n = ucnv_toUChars(impl_->stopping.get(), whole, 4, bytes, decoded.consumed, &error);
  decoded.character = U_SUCCESS(error) && n == 1;
  return decoded;
}

bool CodePageConverter::EncodeExactly(std::u16string_view codePoint, std::string& bytes) {
  char out[16];
  UErrorCode error = U_ZERO_ERROR;
  ucnv_resetFromUnicode(impl_->stopping.get());
  const int32_t n = ucnv_fromUChars(impl_->stopping.get(), out, sizeof out,
                                    reinterpret_cast<const UChar*>(codePoint.data()),
                                    static_cast<int32_t>(codePoint.size()), &error);
  if (U_FAILURE(error) || n == 0) return false;  // a lone surrogate is cut short, also a refusal
  bytes.assign(out, static_cast<std::size_t>(n));
  return true;
}

}  // namespace quennow
