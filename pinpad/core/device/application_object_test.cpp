// The application object the library's windows use: the running one, and only on its own thread.
#include "pinpad/core/device/application_object.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <thread>

#include "pinpad/core/base/keystrel_error.h"

namespace {

TEST(ApplicationObject, IsTheRunningOneOnItsThreadAndRefusedOnAnother) {
  EXPECT_EQ(&pinpad::EnsureApplicationObject(), qApp);
  bool refused = false;
  std::thread other([&] {
    try {
      pinpad::EnsureApplicationObject();
    } catch (const pinpad::KeystrelError&) {
      refused = true;
    }
  });
  other.join();
  EXPECT_TRUE(refused);
}

}  // namespace
