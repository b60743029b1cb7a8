// Window tests need one QApplication for the whole program. They always run
// on the offscreen platform: nothing appears on a real screen, a box never
// waits for a person, and the screen size is the same everywhere.
//
// They also run with a home and configuration folders of their own, made
// fresh for this process and removed after it: nothing a test does can
// touch the real user's files, and a test can check that the window writes
// nothing there (TemporaryHome.h).

#include <gtest/gtest.h>

#include <QApplication>

#include "TemporaryHome.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const quennow::testing::TemporaryHome home;
  ::testing::InitGoogleTest(&argc, argv);
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  return RUN_ALL_TESTS();
}
