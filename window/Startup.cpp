#include "Startup.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "AnsiCodePage.h"
#include "AppTexts.h"
#include "CommandLine.h"
#include "FailureText.h"
#include "ProcessSetUp.h"
#include "QtTranslations.h"
#include "Unit1.h"
#include "QtUserDialogs.h"

namespace quennow {
namespace {

// The program is made for simplified-Chinese users: GBK, whatever the locale
// (QUENNOW_CODEPAGE chooses another, 54936 for GB18030).
constexpr int kAnsiCodePage = 936;

}  // namespace

int RunWindowProgram(int argc, char** argv) {
  SetUpProcess();
  // Without a display Qt would abort with a message about platform plugins.
  if (!HasDisplay(ProcessEnvironment)) {
    std::fputs(kNoDisplayMessage, stderr);
    return EXIT_FAILURE;
  }
  try {
    const AnsiCodePage page = AnsiCodePage::Open(
        WindowCodePage(ProcessEnvironment, kAnsiCodePage));
    const std::vector<std::string> files = CommandLineFiles(argc, argv);
    // Qt sees the program's name only, so that no file name ("-style",
    // "-platform", ...) is taken for one of Qt's own options.
    char fallbackName[] = "quennow";
    char* qtArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : fallbackName, nullptr};
    int qtArgc = 1;
    QApplication application(qtArgc, qtArgv);
    // Not the display name: Qt would append that to the window's caption.
    QCoreApplication::setApplicationName(QString::fromUtf8(kApplicationTitle.data(), kApplicationTitle.size()));
    QGuiApplication::setDesktopFileName(QStringLiteral("quennow"));
    // Qt's boxes and words in the user's language, as the window's own texts.
    const QtTranslations translations(QLocale::system());
    QtUserDialogs dialogs;
    TForm1 Form1(page, dialogs, files);
    dialogs.SetOwner(&Form1);
    Form1.show();
    return QApplication::exec();
  } catch (const std::exception&) {
    // The window could not be built; nothing has been touched.
    std::fprintf(stderr, "quennow: %s\n", UserMessageOf(std::current_exception()).c_str());
    return EXIT_FAILURE;
  }
}

}  // namespace quennow
