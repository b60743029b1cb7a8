/*
 * Turns a page's bytes into text and passes that text through the shared filter, converting
 * between Qt's and the standard strings.
 */
#include "BannerMarkup.h"

#include <QStringDecoder>

#include "BannerFilter.h"

namespace quennow {

QString DecodeBannerPage(QByteArrayView body, QByteArrayView contentType) {
  const std::string charset =
      BannerCharsetOf(std::string_view(contentType.data(), static_cast<std::size_t>(contentType.size())));
  QStringDecoder decoder;
  if (!charset.empty()) decoder = QStringDecoder(charset.c_str());
  // A charset name Qt does not know leaves the decoder invalid, as no name does.
  if (!decoder.isValid()) decoder = QStringDecoder::decoderForHtml(body);
  if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Utf8);
  return decoder.decode(body);
}

QString SafeBannerHtml(QStringView page) {
  const std::u16string copy = SafeBannerHtml(std::u16string_view(page.utf16(), static_cast<std::size_t>(page.size())));
  // QString copies the units, so `copy` may end here.
  return QString(reinterpret_cast<const QChar*>(copy.data()), static_cast<qsizetype>(copy.size()));
}

}  // namespace quennow
