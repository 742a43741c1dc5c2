// Fuzz target: Shop quote requests ("SHOPQ1.TXT") through the viewer's start and run
// (see request_fuzz.h).
#include "reports/request_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return reports::fuzz::runRequest("SHOPQ1.TXT", "\\\\SRV\\VOXHUB\\tresk2\\temp\\SHOPQ1.TXT", data,
                                   size);
}
