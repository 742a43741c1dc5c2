#include "platform/application_object.h"

#include <QApplication>
#include <string>

#include "platform/display.h"

namespace platform {

QApplication* EnsureLibraryApplication(const char* name, bool* made) {
  if (made) *made = false;
  if (QCoreApplication* existing = QCoreApplication::instance())
    return qobject_cast<QApplication*>(existing);
  // Qt keeps argc and argv for the life of the object.
  static std::string appName = name;
  static char platformSwitch[] = "-platform";
  static char offscreen[] = "offscreen";
  static char* argv[] = {appName.data(), platformSwitch, offscreen, nullptr};
  static int argc = displayKind() == DisplayKind::None ? 3 : 1;
  if (made) *made = true;
  return new QApplication(argc, argv);  // never deleted: Qt stays loaded with the process
}

}  // namespace platform
