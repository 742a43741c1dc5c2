// Melvane, the print program: started by the spooler with the request's file name.
#include <QApplication>

#include "platform/paths.h"
#include "platform/process.h"
#include "programs/printer/modMelvane.h"

int main(int argc, char** argv) {
  platform::setCommandLine(argc, argv);
  if (!platform::requirePrefix()) return 2;  // a KEL_PREFIX that names no folder
  QApplication app(argc, argv);              // the report engine draws with Qt; no window is shown
  return melvane::Main(platform::commandLineTail());
}
