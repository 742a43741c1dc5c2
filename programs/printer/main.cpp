// Melvane, the print program: started by the spooler with the request's file name. It shows no
// window unless it must ask for a printer. Without a screen it runs on a Qt platform without
// windows (fonts, pictures and PDF need no display), and where it would ask it fails saying why.
#include <QApplication>
#include <QGuiApplication>
#include <iostream>
#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "programs/printer/modMelvane.h"

int main(int argc, char** argv) {
  platform::setCommandLine(argc, argv);
  const std::string request = platform::commandLineTail();
  // Started by hand without a request: what it expects, not a silent end.
  if (request.empty() || request == "--help" || request == "-h") {
    (request.empty() ? std::cerr : std::cout) << melvane::kUsage;
    return request.empty() ? melvane::kExitRejected : 0;
  }
  if (!platform::requirePrefix()) return 2;  // a KEL_PREFIX that names no folder
  std::unique_ptr<QGuiApplication> app;
  if (platform::displayKind() == platform::DisplayKind::Screen) {
    app = std::make_unique<QApplication>(argc, argv);
  } else {
    // Qt's platform for programs without windows, with the system's fonts (through
    // fontconfig, as on a screen); it starts faster than the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "minimal:enable_fonts");
    app = std::make_unique<QGuiApplication>(argc, argv);
  }
  // Everything is printed, written and filed once Main returns.
  platform::exitNow(melvane::Main(request));
}
