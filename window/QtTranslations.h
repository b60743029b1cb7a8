#pragma once
// Qt's own texts (the boxes' standard buttons, the import dialog's words) in
// the user's language, from the catalogues Qt ships (qt6-translations-l10n).

#include <QLocale>
#include <QTranslator>

namespace quennow {

class QtTranslations {
 public:
  // Installs Qt's catalogue for `locale` into the running application. The C
  // locale, English, or a language without a catalogue keep Qt's English.
  explicit QtTranslations(const QLocale& locale);
  // Takes the catalogue out again.
  ~QtTranslations();
  QtTranslations(const QtTranslations&) = delete;
  QtTranslations& operator=(const QtTranslations&) = delete;

  bool Loaded() const { return loaded_; }

 private:
  QTranslator translator_;
  bool loaded_ = false;
};

}  // namespace quennow
