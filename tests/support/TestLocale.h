#pragma once
// A real system locale made for a test (the machine may have only C and
// C.UTF-8 installed), switched on for the calling thread only.

#include <locale.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "TempDir.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace quennow::testing {

// Compiles the locale with localedef into a temporary folder and makes it the
// calling thread's locale (uselocale) for the object's life. Ok() is false
// when the machine cannot build it (no localedef, no locale sources); a test
// then skips.
class TestLocale {
 public:
  // `name` as localedef's input (zh_CN), `charmap` as its charmap (GBK).
  TestLocale(const std::string& name, const std::string& charmap) : name_(name + "." + charmap) {
    // LANGUAGE would choose the messages' language over the locale's own.
    if (const char* language = ::getenv("LANGUAGE")) language_ = language;
    ::unsetenv("LANGUAGE");
    const std::string command =
        "localedef -f '" + charmap + "' -i '" + name + "' '" + (dir_ / name_) + "' >/dev/null 2>&1";
    // localedef exits 1 on mere warnings and still writes the locale.
    (void)std::system(command.c_str());
    ::setenv("LOCPATH", Folder().c_str(), 1);
#if defined(__SANITIZE_ADDRESS__)
    // glibc's newlocale never frees the search path it builds from LOCPATH.
    __lsan_disable();
#endif
    locale_ = ::newlocale(LC_ALL_MASK, name_.c_str(), static_cast<locale_t>(0));
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    ::unsetenv("LOCPATH");
    if (Ok()) previous_ = ::uselocale(locale_);
  }
  ~TestLocale() {
    if (Ok()) {
      ::uselocale(previous_);
      ::freelocale(locale_);
    }
    if (language_) ::setenv("LANGUAGE", language_->c_str(), 1);
  }
  TestLocale(const TestLocale&) = delete;
  TestLocale& operator=(const TestLocale&) = delete;

  bool Ok() const { return locale_ != static_cast<locale_t>(0); }
  // The locale's name and the folder to hand a child process as LOCPATH.
  const std::string& Name() const { return name_; }
  std::string Folder() const { return dir_.Path().string(); }

 private:
  TempDir dir_;
  std::string name_;
  std::optional<std::string> language_;
  locale_t locale_ = static_cast<locale_t>(0);
  locale_t previous_ = static_cast<locale_t>(0);
};

}  // namespace quennow::testing
