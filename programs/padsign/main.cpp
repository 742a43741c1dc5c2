// Scrivo: the PIN-pad signature program.
#include <QApplication>

#include "platform/display.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "programs/padsign/scrivo_app.h"

int main(int argc, char** argv) {
  platform::setCommandLine(argc, argv);
  if (!platform::requirePrefix()) return 2;  // a KEL_PREFIX that names no folder
  if (!platform::requireDisplay("Scrivo")) return platform::kNoDisplayExitCode;
  QApplication app(argc, argv);
  return scrivo::Run(platform::commandLineTail());
}
