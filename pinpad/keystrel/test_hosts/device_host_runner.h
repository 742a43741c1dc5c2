#pragma once
// Runs the C hosts of the device exports (keystrel2_host.c and its kin) on the library with a list
// of calls: their output lines, "host failed" last when they did not end with 0.
#include <string>
#include <vector>

#include "testing/programs.h"

namespace pinpad_test {

inline std::vector<std::string> RunDeviceHost(const std::string& host, const std::string& library,
                                              const std::vector<std::string>& calls) {
  std::string command = "'" + host + "' '" + library + "'";
  for (const std::string& c : calls) command += " '" + c + "'";
  const testing_support::CommandRun run = testing_support::runCommand(command + " 2>&1");
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = run.output.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(run.output.substr(start, end - start));
  if (run.exitCode != 0) lines.push_back("host failed");
  return lines;
}

// The second-generation host (KEL_KEYSTREL2_HOST) on the built library (KEL_KEYSTREL_LIBRARY),
// as the keystrel tests build them.
inline std::vector<std::string> RunKeystrel2Host(const std::vector<std::string>& calls) {
  return RunDeviceHost(KEL_KEYSTREL2_HOST, KEL_KEYSTREL_LIBRARY, calls);
}

}  // namespace pinpad_test
