// Melvane, the print program: started by the spooler with the request's file name. It shows no
// window unless it must ask for a printer. Without a screen it runs on a Qt platform without
// windows (fonts, pictures and PDF need no display), and where it would ask it fails saying why.
// On a screen its windows come from a module of their own (screen.h).
#include <QGuiApplication>
#include <iostream>
#include <memory>
#include <string>

#include "components/report/picture.h"
#include "components/report/printing.h"
#include "platform/display.h"
#include "platform/fonts.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/program_usage.h"
#include "platform/ui_services.h"
#include "programs/printer/modMelvane.h"
#include "programs/printer/screen.h"

// The program's Qt dialogs are those of its windows module: with this definition the
// platform's own, and the widget libraries with them, are not linked into the program.
std::unique_ptr<platform::UiServices> platform::makeQtUiServices() {
  return melvane::ScreenDialogs();
}

int main(int argc, char** argv) {
  const platform::ProgramUsage usage{
      .name = "Melvane", .arguments = melvane::kUsageArguments, .description = melvane::kUsageText};
  if (auto code = platform::answerCommandLine(usage, argc, argv)) return *code;
  platform::setCommandLine(argc, argv);
  const std::string request = platform::commandLineTail();
  // Started by hand without a request: what it expects, not a silent end.
  if (request.empty()) {
    std::cerr << platform::usageLine(usage) << melvane::kUsageText;
    return melvane::kExitRejected;
  }
  if (!platform::requirePrefix()) return 2;  // a KEL_PREFIX that names no folder
  std::unique_ptr<QGuiApplication> app;
  if (platform::displayKind() == platform::DisplayKind::Screen) {
    std::string why;
    app = melvane::StartScreenApplication(argc, argv, &why);
    // Without its windows it prints as where there is no screen.
    if (!app) std::cerr << "Melvane: " << why << "; no printer can be asked for" << std::endl;
  } else {
    // The font configuration is read while Qt starts; Qt's font list after it.
    platform::prepareFontConfigurationInBackground();
  }
  if (!app) {
    // Qt's platform for programs without windows, with the system's fonts (through
    // fontconfig, as on a screen); it starts faster than the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "minimal:enable_fonts");
    app = std::make_unique<QGuiApplication>(argc, argv);
    // The fonts are read while the request is read and the printer looked up.
    platform::prepareFontsInBackground();
  }
  // The print scheduler's library is loaded while the request is read, on a thread that then
  // asks the scheduler for the printer. Loading a library holds up this thread's own loading,
  // starting of threads and first use of a loaded library's per-thread data: Qt's plugins and
  // the picture readers' libraries are loaded before it, and the printer is not asked for on a
  // thread of its own.
  report::preparePictureReaders();
  report::preparePrinting();
  // Everything is printed, written and filed once Main returns.
  const int exitCode = melvane::Main(request);
  platform::awaitFonts();
  platform::exitNow(exitCode);
}
