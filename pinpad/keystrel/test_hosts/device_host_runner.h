#pragma once
// Runs the C hosts of the device exports (keystrel2_host.c and its kin) on the library with a list
// of calls: their output lines, "host failed" last when they did not end with 0.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testing/programs.h"
#include "testing/temp_prefix.h"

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

// The HHP pads' host (KEL_HHP_HOST, which any configured pad serves) on the built library, run in
// `prefix` with the test's environment and killed past two minutes: its output lines, "host
// failed" last when it did not end with 0 (a call that never ends among the causes).
inline std::vector<std::string> RunPromptHostIn(const testing_support::TempPrefix& prefix,
                                                const std::vector<std::string>& calls) {
  std::vector<std::string> arguments{KEL_KEYSTREL_LIBRARY};
  arguments.insert(arguments.end(), calls.begin(), calls.end());
  std::string output;
  const int code =
      testing_support::runProgram(KEL_HHP_HOST, arguments, prefix, {}, 120000, nullptr, &output);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(output.substr(start, end - start));
  if (code != 0) lines.push_back("host failed");
  return lines;
}

// The gate of a "both" call of the HHP pads' host (hhp_host.c): the file is made once `underWay`
// holds (the pad shows that the main thread's call is under way), and `afterSecond` runs once the
// second caller's call is back ("<gate>.done"). Waiting stops when the object goes.
class SecondCallerGate {
 public:
  SecondCallerGate(std::filesystem::path file, std::function<bool()> underWay,
                   std::function<void()> afterSecond = {})
      : file_(std::move(file)),
        thread_([this, underWay = std::move(underWay), afterSecond = std::move(afterSecond)] {
          if (!WaitFor(underWay)) return;
          std::ofstream(file_).close();
          std::filesystem::path done = file_;
          done += ".done";
          if (WaitFor([&] { return std::filesystem::exists(done); }) && afterSecond) afterSecond();
        }) {}
  ~SecondCallerGate() {
    stop_ = true;
    thread_.join();
  }
  SecondCallerGate(const SecondCallerGate&) = delete;
  SecondCallerGate& operator=(const SecondCallerGate&) = delete;

  std::string path() const { return file_.string(); }

 private:
  bool WaitFor(const std::function<bool()>& condition) {
    while (!stop_ && !condition()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !stop_;
  }

  std::filesystem::path file_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The second-generation host (KEL_KEYSTREL2_HOST) on the built library (KEL_KEYSTREL_LIBRARY),
// as the keystrel tests build them.
inline std::vector<std::string> RunKeystrel2Host(const std::vector<std::string>& calls) {
  return RunDeviceHost(KEL_KEYSTREL2_HOST, KEL_KEYSTREL_LIBRARY, calls);
}

}  // namespace pinpad_test
