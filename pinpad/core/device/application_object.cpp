#include "pinpad/core/device/application_object.h"

#include <QApplication>
#include <cstdlib>

#include "pinpad/core/base/keystrel_error.h"
#include "pinpad/core/base/trace.h"

namespace pinpad {
namespace {

bool HasDisplay() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

QApplication& EnsureApplicationObject() {
  if (QCoreApplication* existing = QCoreApplication::instance()) {
    if (auto* app = qobject_cast<QApplication*>(existing)) return *app;
    throw KeystrelError("The host's application object has no windows");
  }
  // Qt keeps argc and argv for the life of the object.
  static char name[] = "Keystrel";
  static char platformSwitch[] = "-platform";
  static char offscreen[] = "offscreen";
  static char* argv[] = {name, platformSwitch, offscreen, nullptr};
  static int argc = HasDisplay() ? 1 : 3;
  WriteDebugLog("No application object in the host: the library makes one");
  return *new QApplication(argc, argv);  // never deleted: Qt stays loaded with the process
}

}  // namespace pinpad
