// Scrivo: the PIN-pad signature program.
#include <QApplication>

#include "platform/display.h"
#include "platform/process.h"
#include "programs/padsign/scrivo_app.h"

int main(int argc, char** argv) {
  platform::setCommandLine(argc, argv);
  if (!platform::requireDisplay("Scrivo")) return platform::kNoDisplayExitCode;
  QApplication app(argc, argv);
  return scrivo::Run(platform::commandLineTail());
}
