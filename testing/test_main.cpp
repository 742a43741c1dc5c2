// The main of every test binary: an offscreen QApplication, so widget tests run without a
// screen, then GoogleTest.
#include <QApplication>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "platform/process.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Qt wants a private runtime folder; without one it warns on every start (of this binary and
  // of every program a test starts). One per user, made private.
  if (!std::getenv("XDG_RUNTIME_DIR")) {
    const std::string runtime = "/tmp/kel-runtime-" + std::to_string(::getuid());
    ::mkdir(runtime.c_str(), 0700);
    struct stat st;
    if (::lstat(runtime.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) {
      ::chmod(runtime.c_str(), 0700);
      setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
  }
  testing::InitGoogleTest(&argc, argv);
  platform::setCommandLine(argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
