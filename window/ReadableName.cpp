#include "ReadableName.h"

#include <unicode/ucnv.h>

#include <QStringDecoder>
#include <memory>
#include <optional>
#include <string>

namespace quennow {
namespace {

// GBK as the window's code page has it (Microsoft's table for code page 936).
constexpr char kGbkConverter[] = "windows-936-2000";

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

std::optional<QString> Utf8Text(std::string_view bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (decoder.hasError()) return std::nullopt;
  return text;
}

// The part decoded from GBK, only when every byte belongs to a character, the
// characters encode back to the same bytes (then what is shown names this one
// file) and none of them is a private-use character.
std::optional<QString> GbkText(std::string_view bytes) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(kGbkConverter, &status));
  if (U_FAILURE(status)) return std::nullopt;
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  // Two bytes never make more than one UTF-16 unit in GBK.
  std::u16string units(bytes.size() + 1, u'\0');
  const int32_t unitCount = ucnv_toUChars(converter.get(), units.data(), static_cast<int32_t>(units.size()),
                                          bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  std::string back(bytes.size() + 1, '\0');
  const int32_t byteCount = ucnv_fromUChars(converter.get(), back.data(), static_cast<int32_t>(back.size()),
                                            units.data(), unitCount, &status);
  if (U_FAILURE(status) || std::string_view(back.data(), static_cast<std::size_t>(byteCount)) != bytes) {
    return std::nullopt;
  }
  // The table gives the user-defined areas private-use characters, which no
  // font draws: such a name is not GBK text.
  for (int32_t i = 0; i < unitCount; ++i) {
    if (units[static_cast<std::size_t>(i)] >= 0xE000 && units[static_cast<std::size_t>(i)] <= 0xF8FF) return std::nullopt;
  }
  return QString(reinterpret_cast<const QChar*>(units.data()), unitCount);
}

QString ReadablePart(std::string_view part) {
  if (auto text = Utf8Text(part)) return *text;
  if (auto text = GbkText(part)) return *text;
  return QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size()));
}

}  // namespace

QString ReadablePath(std::string_view bytes) {
  // The usual case in one step: the whole path is UTF-8.
  if (auto text = Utf8Text(bytes)) return *text;
  QString shown;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = bytes.find('/', start);
    shown += ReadablePart(bytes.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) break;
    shown += QLatin1Char('/');
    start = slash + 1;
  }
  return shown;
}

}  // namespace quennow
