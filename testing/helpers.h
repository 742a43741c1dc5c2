#pragma once
// Small helpers that tests in many folders share.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace testing_support {

// Whether `what` occurs in `text`.
inline bool contains(std::string_view text, std::string_view what) {
  return text.find(what) != std::string_view::npos;
}

// A host file's bytes; empty when it cannot be read.
inline std::string readHostFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The machine hive (HKLM) read-only in this process and the programs it starts, for the life
// of the object, as for a user without administrator rights.
struct ReadOnlyMachineHive {
  ReadOnlyMachineHive() { setenv("KEL_HKLM_READONLY", "1", 1); }
  ~ReadOnlyMachineHive() { unsetenv("KEL_HKLM_READONLY"); }
  ReadOnlyMachineHive(const ReadOnlyMachineHive&) = delete;
  ReadOnlyMachineHive& operator=(const ReadOnlyMachineHive&) = delete;
};

// A loopback port nobody listens on now (the kernel's choice of a free one); 0 when none could be
// had.
inline uint16_t freeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
  ::close(fd);
  return ok ? ntohs(addr.sin_port) : 0;
}

// The tick clock sped up by `factor` for the life of the object (real time again after).
struct TickScale {
  explicit TickScale(double factor) { platform::setTickScaleForTest(factor); }
  ~TickScale() { platform::setTickScaleForTest(1.0); }
  TickScale(const TickScale&) = delete;
  TickScale& operator=(const TickScale&) = delete;
};

}  // namespace testing_support
