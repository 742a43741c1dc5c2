// Fuzz target: Shop receipt requests ("SHOPR1.TXT") through the viewer's start and run
// (see request_fuzz.h).
#include "reports/request_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return reports::fuzz::runRequest("SHOPR1.TXT", "\\\\SRV\\VOXHUB\\tresk2\\temp\\SHOPR1.TXT", data,
                                   size);
}
