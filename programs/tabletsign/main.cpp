// Stilloe: the tablet signature program.
#include <QApplication>

#include "components/tablet/signature_tablet.h"
#include "platform/display.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "programs/tabletsign/stilloe_app.h"

int main(int argc, char** argv) {
  platform::setCommandLine(argc, argv);
  if (!platform::requirePrefix()) return 2;  // a KEL_PREFIX that names no folder
  if (!platform::requireDisplay("Stilloe")) return platform::kNoDisplayExitCode;
  QApplication app(argc, argv);
  return stilloe::Run(platform::commandLineTail(), std::make_unique<tablet::SignatureTablet>());
}
