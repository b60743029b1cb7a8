// Window tests need one QApplication for the whole program. They always run
// on the offscreen platform: nothing appears on a real screen, a box never
// waits for a person, and the screen size is the same everywhere.

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  return RUN_ALL_TESTS();
}
