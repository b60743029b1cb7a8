#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace quennow {

QtTranslations::QtTranslations(const QLocale& locale) {
  // qtbase holds every text the window's boxes and dialog take from Qt.
  loaded_ = translator_.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
            QCoreApplication::installTranslator(&translator_);
}

QtTranslations::~QtTranslations() {
  if (loaded_) QCoreApplication::removeTranslator(&translator_);
}

}  // namespace quennow
