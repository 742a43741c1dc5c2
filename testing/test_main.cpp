// The main of every test binary: an offscreen QApplication, so widget tests run without a
// screen, then GoogleTest.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/process.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::InitGoogleTest(&argc, argv);
  platform::setCommandLine(argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
