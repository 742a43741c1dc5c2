// Palvo: the e-mail colour selector.
#include <QApplication>

#include "platform/display.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "programs/colours/palvo_app.h"

int main(int argc, char** argv) {
  platform::setCommandLine(argc, argv);
  if (!platform::requirePrefix()) return 2;  // a KEL_PREFIX that names no folder
  if (!platform::requireDisplay("Palvo")) return platform::kNoDisplayExitCode;
  QApplication app(argc, argv);
  return palvo::Run();
}
