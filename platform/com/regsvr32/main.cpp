// regsvr32: registers in-process server libraries in the prefix's registry.
#include <iostream>
#include <string>
#include <vector>

#include "platform/com/regsvr.h"
#include "platform/paths.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  platform::setCommandLine(argc, argv);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  // A KEL_PREFIX that names no folder is refused once the command line is understood.
  return platform::com::regsvr32Main(arguments, std::cout, std::cerr,
                                     [] { return platform::requirePrefix(); });
}
