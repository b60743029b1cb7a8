/*
 * Sets process-wide locale, signal and cleanup state.
 */
#include "ProcessSetUp.h"

#include "TemporaryNames.h"

#ifndef _WIN32
#include <clocale>
#include <csignal>
#endif

namespace quennow {

void SetUpProcess() {
#ifndef _WIN32
  std::setlocale(LC_ALL, "");
  // A write past the file-size limit then fails with EFBIG instead of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  InstallTemporaryCleanup();
}

}  // namespace quennow
