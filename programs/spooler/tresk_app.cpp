#include "programs/spooler/tresk_app.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <cstdlib>

#include "platform/process.h"
#include "platform/ui_services.h"
#include "programs/spooler/tresk_window.h"

namespace tresk {

bool ClaimSingleInstance() {
  if (platform::acquireSingleInstance("Tresk")) return true;
  platform::ui().messageBox(kAlreadyRunning, kProgramTitle, platform::kMbOk);
  return false;
}

int PollIntervalMs() {
  if (const char* text = std::getenv("KEL_TRESK_POLL_MS")) {
    char* end = nullptr;
    long ms = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && ms > 0 && ms <= kPollIntervalMs) return static_cast<int>(ms);
  }
  return kPollIntervalMs;
}

int Run() {
  // A second instance ends before it reads or saves anything.
  if (!ClaimSingleInstance()) return 0;
  // The window hides in the tray; closing a message box must not end the program.
  QApplication::setQuitOnLastWindowClosed(false);
  TreskWindow::Options options;
  options.pollIntervalMs = PollIntervalMs();
  options.trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
  TreskWindow window(options);
  window.start();
  window.show();
  // Ending with the session saves the store number as a close does.
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, &window,
                   [&window] { SaveStoreNumber(window.settings().storeNumber); });
  return QApplication::exec();
}

}  // namespace tresk
