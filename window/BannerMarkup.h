#pragma once
// What the Qt banner strip does with the bytes of a page before it shows
// them: decoded by Qt, then cut down by the shared filter (BannerFilter.h) to
// a small, flat copy that Qt's rich-text engine can take safely.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include "BannerFilter.h"

namespace quennow {

// The page's text: in the charset its Content-Type header names, else the one
// its byte-order mark or <meta> names, else UTF-8. An unknown charset counts
// as none. Bytes that do not decode become U+FFFD; nothing here fails.
QString DecodeBannerPage(QByteArrayView body, QByteArrayView contentType);

// SafeBannerHtml of BannerFilter.h for Qt's strings.
QString SafeBannerHtml(QStringView page);

}  // namespace quennow
