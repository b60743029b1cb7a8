// The code-page converter on Linux: ICU's "windows-<N>" tables.
//
// ICU is loaded when the first converter is opened, not when the program
// starts: loading it costs a run over a small file more than the run itself,
// and the pages runs use most have their tables built in (TableImage.h).
// Its functions carry the version in their names (ucnv_open is
// ucnv_open_72 by unicode/urename.h), and so are looked up here.

#include <dlfcn.h>
#include <unicode/ucnv.h>
#include <unicode/uvernum.h>

#include "CodePageConverter.h"
#include "Failure.h"

namespace quennow {
namespace {

#define QUENNOW_ICU_NAME_(name) #name
#define QUENNOW_ICU_NAME(name) QUENNOW_ICU_NAME_(name)

// ICU's functions, as the library loaded on first use gives them.
struct Icu {
  decltype(&ucnv_open) open = nullptr;
  decltype(&ucnv_close) close = nullptr;
  decltype(&ucnv_getType) getType = nullptr;
  decltype(&ucnv_getMaxCharSize) getMaxCharSize = nullptr;
  decltype(&ucnv_setToUCallBack) setToUCallBack = nullptr;
  decltype(&ucnv_setFromUCallBack) setFromUCallBack = nullptr;
  decltype(&ucnv_resetToUnicode) resetToUnicode = nullptr;
  decltype(&ucnv_resetFromUnicode) resetFromUnicode = nullptr;
  decltype(&ucnv_toUChars) toUChars = nullptr;
  decltype(&ucnv_toUnicode) toUnicode = nullptr;
  decltype(&ucnv_fromUChars) fromUChars = nullptr;
  UConverterToUCallback toUSubstitute = nullptr;
  UConverterToUCallback toUStop = nullptr;
  UConverterFromUCallback fromUStop = nullptr;
};

template <typename Function>
void Find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  if (function == nullptr) throw Failure(std::string("ICU lacks ") + name);
}

// Loaded once, for the process's lifetime (never closed: converters may
// live until exit).
const Icu& LoadedIcu() {
  static const Icu icu = [] {
    const char* const file = "libicuuc.so." U_ICU_VERSION_SHORT;
    void* library = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) throw Failure(std::string("Cannot load ICU (") + file + ")");
    Icu f;
    Find(library, QUENNOW_ICU_NAME(ucnv_open), f.open);
    Find(library, QUENNOW_ICU_NAME(ucnv_close), f.close);
    Find(library, QUENNOW_ICU_NAME(ucnv_getType), f.getType);
    Find(library, QUENNOW_ICU_NAME(ucnv_getMaxCharSize), f.getMaxCharSize);
    Find(library, QUENNOW_ICU_NAME(ucnv_setToUCallBack), f.setToUCallBack);
    Find(library, QUENNOW_ICU_NAME(ucnv_setFromUCallBack), f.setFromUCallBack);
    Find(library, QUENNOW_ICU_NAME(ucnv_resetToUnicode), f.resetToUnicode);
    Find(library, QUENNOW_ICU_NAME(ucnv_resetFromUnicode), f.resetFromUnicode);
    Find(library, QUENNOW_ICU_NAME(ucnv_toUChars), f.toUChars);
    Find(library, QUENNOW_ICU_NAME(ucnv_toUnicode), f.toUnicode);
    Find(library, QUENNOW_ICU_NAME(ucnv_fromUChars), f.fromUChars);
    Find(library, QUENNOW_ICU_NAME(UCNV_TO_U_CALLBACK_SUBSTITUTE), f.toUSubstitute);
    Find(library, QUENNOW_ICU_NAME(UCNV_TO_U_CALLBACK_STOP), f.toUStop);
    Find(library, QUENNOW_ICU_NAME(UCNV_FROM_U_CALLBACK_STOP), f.fromUStop);
    return f;
  }();
  return icu;
}

struct ConverterCloser {
  void operator()(UConverter* c) const { LoadedIcu().close(c); }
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
  Converter c(LoadedIcu().open(name.c_str(), &error));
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
  const Icu& icu = LoadedIcu();
  auto impl = std::make_unique<Impl>();
  impl->name = ConverterNameFor(number);
  impl->substituting = OpenConverter(impl->name);
  const UConverterType type = icu.getType(impl->substituting.get());
  const bool byteOriented = type == UCNV_SBCS || type == UCNV_DBCS || type == UCNV_MBCS ||
                            type == UCNV_LATIN_1 || type == UCNV_US_ASCII;
  // GB18030's four-byte forms have tables of their own (AnsiCodePage.h).
  const int longest = number == kGb18030CodePage ? 4 : 2;
  if (!byteOriented || icu.getMaxCharSize(impl->substituting.get()) > longest) {
    throw Failure("Unsupported code page " + std::to_string(number) +
                  ": only single- and double-byte code pages can be used");
  }
  impl->stopping = OpenConverter(impl->name);
  UErrorCode error = U_ZERO_ERROR;
  icu.setToUCallBack(impl->substituting.get(), icu.toUSubstitute, nullptr, nullptr, nullptr, &error);
  icu.setToUCallBack(impl->stopping.get(), icu.toUStop, nullptr, nullptr, nullptr, &error);
  icu.setFromUCallBack(impl->stopping.get(), icu.fromUStop, nullptr, nullptr, nullptr, &error);
  if (U_FAILURE(error)) throw Failure("Code page converter failed while opening");
  return CodePageConverter(std::move(impl));
}

const std::string& CodePageConverter::Name() const { return impl_->name; }

// A byte whose decoding on its own is a truncated character begins a
// double-byte character.
bool CodePageConverter::IsLeadByte(unsigned char b) {
  const Icu& icu = LoadedIcu();
  const char byte = static_cast<char>(b);
  UErrorCode error = U_ZERO_ERROR;
  icu.resetToUnicode(impl_->stopping.get());
  UChar unit[4];
  icu.toUChars(impl_->stopping.get(), unit, 4, &byte, 1, &error);
  return error == U_TRUNCATED_CHAR_FOUND;
}

DecodedSequence CodePageConverter::DecodeFirst(const char* bytes, int length) {
  const Icu& icu = LoadedIcu();
  UConverter* c = impl_->substituting.get();
  icu.resetToUnicode(c);
  UChar units[8];
  int32_t offsets[8];
  UChar* target = units;
  const char* source = bytes;
  UErrorCode error = U_ZERO_ERROR;
  icu.toUnicode(c, &target, units + 8, &source, bytes + length, offsets, true, &error);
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
  icu.resetToUnicode(impl_->stopping.get());
  UChar whole[4];
  error = U_ZERO_ERROR;
  const int32_t n = icu.toUChars(impl_->stopping.get(), whole, 4, bytes, decoded.consumed, &error);
  decoded.character = U_SUCCESS(error) && n == 1;
  return decoded;
}

bool CodePageConverter::EncodeExactly(std::u16string_view codePoint, std::string& bytes) {
  const Icu& icu = LoadedIcu();
  char out[16];
  UErrorCode error = U_ZERO_ERROR;
  icu.resetFromUnicode(impl_->stopping.get());
  const int32_t n = icu.fromUChars(impl_->stopping.get(), out, sizeof out,
                                    reinterpret_cast<const UChar*>(codePoint.data()),
                                    static_cast<int32_t>(codePoint.size()), &error);
  if (U_FAILURE(error) || n == 0) return false;  // a lone surrogate is cut short, also a refusal
  bytes.assign(out, static_cast<std::size_t>(n));
  return true;
}

}  // namespace quennow
