// Window handles across the library's boundary: a window the host made owns the status windows
// of the library it loaded, as the window layer's owner query sees them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <set>
#include <string>

#include "pinpad/core/exports/keystrel_exports.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/test_helpers/serial_test_pad.h"
#include "platform/com/services.h"
#include "platform/window_handles.h"
#include "testing/temp_prefix.h"

namespace {

TEST(LibraryWindows, AWindowTheHostMadeOwnsTheLibrarysStatusWindows) {
  testing_support::TempPrefix prefix;
  pinpad_test::PadOnPort sim;
  sim.pad.scriptReply("S95", {"MID4711", 300});  // time to look at the window
  pinpad::WriteConfiguredDeviceName("VeriFone Mx 850");

  // Loaded as the COM runtime loads a server: the library gets this program's services.
  void* lib = dlopen(KEL_KEYSTREL_TEST_PAD_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto attach = reinterpret_cast<decltype(&KelComAttach)>(dlsym(lib, "KelComAttach"));
  auto getMID = reinterpret_cast<PINDevice_GetDeviceMIDFn>(dlsym(lib, "PINDevice_GetDeviceMID"));
  auto close = reinterpret_cast<PINDevice_InitFn>(dlsym(lib, "PINDevice_Close"));
  ASSERT_TRUE(attach && getMID && close);
  attach(&platform::com::detail::processServices());

  QWidget host;
  host.show();
  const platform::HWND hostWindow = platform::handleOf(&host);
  // Every status window that shows while the export runs, with its owner.
  std::set<platform::HWND> owners;
  int seen = 0;
  QTimer look;
  look.setInterval(5);
  QObject::connect(&look, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w == &host || !w->isVisible()) continue;
      ++seen;
      owners.insert(platform::ownerOf(platform::handleOf(w)));
    }
  });
  look.start();
  char mid[KEYSTREL_TEXT_SIZE] = "";
  EXPECT_EQ(getMID(hostWindow, mid), 0);
  look.stop();
  EXPECT_STREQ(mid, "MID4711");
  EXPECT_GT(seen, 0);
  EXPECT_EQ(owners, std::set<platform::HWND>{hostWindow});

  EXPECT_EQ(close(hostWindow), 0);
  dlclose(lib);
}

}  // namespace
