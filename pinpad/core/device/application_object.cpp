#include "pinpad/core/device/application_object.h"

#include <QApplication>
#include <QThread>

#include "pinpad/core/base/keystrel_error.h"
#include "pinpad/core/base/trace.h"
#include "platform/application_object.h"

namespace pinpad {

QApplication& EnsureApplicationObject() {
  bool made = false;
  QApplication* app = platform::EnsureLibraryApplication("Keystrel", &made);
  if (!app) throw KeystrelError("The host's application object has no windows");
  if (made) WriteDebugLog("No application object in the host: the library makes one");
  // Widgets and their modal loops belong to the application object's thread; made on another,
  // they would share the window system's connection with it unguarded.
  if (app->thread() != QThread::currentThread())
    throw KeystrelError("The library's windows run only on the thread of the application object");
  return *app;
}

}  // namespace pinpad
