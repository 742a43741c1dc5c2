// Fuzz target: the login session read from another process's environment. Any bytes give a
// session number from 0 to 9999, and the same as the entry alone would.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/process.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const int session = platform::sessionNumberFromEnvironment(bytes);
  if (session < 0 || session > 9999) std::abort();
  // A process's own entry placed first decides, whatever follows it.
  const int first =
      platform::sessionNumberFromEnvironment(std::string("XDG_SESSION_ID=12\0", 18) + bytes);
  if (first != 12) std::abort();
  return 0;
}
