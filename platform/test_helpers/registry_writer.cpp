// Writes values into HKEY_CURRENT_USER of the prefix in $KEL_PREFIX, one registry write each:
// registry_writer <key path> <name prefix> <count> stores "<name prefix><n>" = "<n>" for n from
// 1 to count. The registry tests start several of these at once to show that concurrent
// writers lose nothing. Exit code 0 when every write succeeded.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/registry.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: registry_writer <key path> <name prefix> <count>\n");
    return 2;
  }
  const std::string path = argv[1];
  const std::string prefix = argv[2];
  const int count = std::atoi(argv[3]);
  for (int n = 1; n <= count; ++n) {
    LONG st = platform::regWriteString(HKEY_CURRENT_USER, path, prefix + std::to_string(n),
                                       std::to_string(n));
    if (st != ERROR_SUCCESS) {
      std::fprintf(stderr, "write %d failed: %s\n", n, platform::systemErrorText(st).c_str());
      return 1;
    }
  }
  return 0;
}
