// Tresk: the store's tray spooler.
#include <QApplication>

#include "platform/display.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "programs/spooler/tresk_app.h"

int main(int argc, char** argv) {
  platform::setCommandLine(argc, argv);
  if (!platform::requirePrefix()) return 2;  // a KEL_PREFIX that names no folder
  if (!platform::requireDisplay("Tresk")) return platform::kNoDisplayExitCode;
  QApplication app(argc, argv);
  return tresk::Run();
}
