/*
 * Sets the process-wide locale and signal handling outside Windows.
 */
#include "ProcessSetUp.h"

#ifndef _WIN32
#include <clocale>
#include <csignal>
#endif

namespace quennow {

void SetUpProcess() {
#ifndef _WIN32
  std::setlocale(LC_ALL, "");
  // Writes past the file-size limit then fail with EFBIG instead of killing the process.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace quennow
