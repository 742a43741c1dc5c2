// Melvane, the print program: started by the spooler with the request's file name.
#include <QApplication>
#include <iostream>
#include <string>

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
  QApplication app(argc, argv);              // the report engine draws with Qt; no window is shown
  return melvane::Main(request);
}
