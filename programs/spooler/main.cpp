// Tresk: the store's tray spooler.
#include <QApplication>

#include "platform/display.h"
#include "platform/process.h"
#include "programs/spooler/tresk_app.h"

int main(int argc, char** argv) {
  platform::setCommandLine(argc, argv);
  if (!platform::requireDisplay("Tresk")) return platform::kNoDisplayExitCode;
  QApplication app(argc, argv);
  return tresk::Run();
}
