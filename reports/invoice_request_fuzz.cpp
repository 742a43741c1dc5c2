// Fuzz target: Invoice, laser and cash receipt requests ("INV_1.TXT") through the viewer's start
// and run (see request_fuzz.h).
#include "reports/request_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return reports::fuzz::runRequest("INV_1.TXT", "\\\\SRV\\VOXHUB\\INV_1.TXT", data, size);
}
