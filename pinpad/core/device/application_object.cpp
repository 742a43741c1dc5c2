#include "pinpad/core/device/application_object.h"

#include <QApplication>

#include "pinpad/core/base/keystrel_error.h"
#include "pinpad/core/base/trace.h"
#include "platform/application_object.h"

namespace pinpad {

QApplication& EnsureApplicationObject() {
  bool made = false;
  QApplication* app = platform::EnsureLibraryApplication("Keystrel", &made);
  if (!app) throw KeystrelError("The host's application object has no windows");
  if (made) WriteDebugLog("No application object in the host: the library makes one");
  return *app;
}

}  // namespace pinpad
