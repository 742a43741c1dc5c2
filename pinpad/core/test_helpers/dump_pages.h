#pragma once
// Whether memory is left out of core dumps, as the kernel reports it: the VmFlags line of the
// mapping that holds the address in /proc/self/smaps carries "dd".
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace pinpad::test_support {

// The VmFlags line of the mapping that holds `address` (empty when none does).
inline std::string MappingFlags(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  const auto a = reinterpret_cast<uintptr_t>(address);
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    uintptr_t from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2 && line.find(':') > line.find(' ')) {
      inside = a >= from && a < to;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return {};
}

inline bool LeftOutOfCoreDumps(const void* address) {
  return MappingFlags(address).find(" dd") != std::string::npos;
}

}  // namespace pinpad::test_support
