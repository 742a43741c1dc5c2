/*
 * Loads the window before showing it, and lets a failed save override the event loop's exit code.
 */
#include "programs/colours/palvo_app.h"

#include <QApplication>

#include "programs/colours/palvo_window.h"

namespace palvo {

int Run() {
  PalvoWindow window;
  window.Form_Load();
  window.showMaximized();
  const int code = QApplication::exec();
  return window.saveFailed() ? kExitFailed : code;
}

}  // namespace palvo
