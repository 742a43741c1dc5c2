#pragma once
// Runs the C host of the device exports (keystrel2_host.c) on the library with a list of calls:
// its output lines, "host failed" last when it did not end with 0.
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace pinpad_test {

inline std::vector<std::string> RunDeviceHost(const std::string& host, const std::string& library,
                                              const std::vector<std::string>& calls) {
  std::string command = "'" + host + "' '" + library + "'";
  for (const std::string& c : calls) command += " '" + c + "'";
  command += " 2>&1";
  std::vector<std::string> lines;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {"cannot start the host"};
  std::string output;
  char buffer[256];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  const int status = ::pclose(pipe);
  size_t start = 0;
  for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(output.substr(start, end - start));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) lines.push_back("host failed");
  return lines;
}

}  // namespace pinpad_test
