#pragma once
// Small helpers that tests in many folders share.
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

// The tick clock sped up by `factor` for the life of the object (real time again after).
struct TickScale {
  explicit TickScale(double factor) { platform::setTickScaleForTest(factor); }
  ~TickScale() { platform::setTickScaleForTest(1.0); }
  TickScale(const TickScale&) = delete;
  TickScale& operator=(const TickScale&) = delete;
};

}  // namespace testing_support
