/*
 * Writes a GUID as braced upper-case text that parseGuid can read back.
 */
#include "platform/com/guid.h"

#include <cstdio>

namespace platform::com {

std::string formatGuid(const GUID& g) {
  // The text is 38 characters plus the terminating zero.
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(g.Data1), static_cast<unsigned>(g.Data2),
                static_cast<unsigned>(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

}  // namespace platform::com
