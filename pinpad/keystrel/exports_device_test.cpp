// The device exports as an outside host meets them: a C program loads libKeystrel.so with dlopen
// and checks the configured device code, the result texts and the initialisation without a
// device, and runs a status-window operation against the pad simulator in a process without Qt
// (see test_hosts/keystrel_host.c).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/test_helpers/serial_test_pad.h"
#include "platform/registry.h"
#include "testing/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

struct ProgramRun {
  int exitCode;
  std::string output;
};

// The host's exit code and output; it inherits the prefix of the running test.
ProgramRun RunHost(int expectedType, const std::string& more,
                   const std::string& library = KEL_KEYSTREL_LIBRARY) {
  std::string command =
      std::string("'") + KEL_KEYSTREL_HOST + "' '" + library + "' " + std::to_string(expectedType);
  command += more + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {-1, "cannot start the host"};
  std::string output;
  char buffer[256];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(DeviceExports, AnOutsideHostGetsTheConfiguredDeviceAndTheResultTexts) {
  struct Row {
    std::optional<std::string> configured;  // nothing: no "Pin Pad" value at all
    int type;
    std::optional<int> init;  // checked where no device is configured
  } rows[] = {
      {"VeriFone Mx 860", 17, std::nullopt},
      {"verifone mx 860", 0, 5},
      {"VeriFone Mx 860 ", 0, 5},
      {"HHP TT8810", 4, std::nullopt},
      {"VeriFone SC 5000 (Canadian Debit)", 5, std::nullopt},
      {"Ingenico iPP320 (US)", 25, std::nullopt},
      {"No Device Configured", 0, 5},
      {"", 0, 5},
      {std::nullopt, 0, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.configured.value_or("(no value)"));
    TempPrefix prefix;
    if (row.configured) pinpad::WriteConfiguredDeviceName(*row.configured);
    ProgramRun run = RunHost(row.type, row.init ? " init " + std::to_string(*row.init) : "");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(", 0 failed"), std::string::npos) << run.output;
  }
}

TEST(DeviceExports, ACHostWithoutQtRunsAStatusWindowOperationAgainstThePad) {
  TempPrefix prefix;
  pinpad_test::PadOnPort sim;  // the pad on COM 7, which the test device class of the library uses
  sim.pad.scriptReply("S95", {"MID4711"});
  pinpad::WriteConfiguredDeviceName("VeriFone Mx 850");
  ProgramRun run = RunHost(13, " mid MID4711", KEL_KEYSTREL_TEST_PAD_LIBRARY);
  EXPECT_EQ(run.exitCode, 0) << run.output << sim.pad.hexLog();
  EXPECT_NE(run.output.find(", 0 failed"), std::string::npos) << run.output;
  // The idle prompt of the initialisation, the MID request and the idle prompt of the close.
  EXPECT_EQ(sim.pad.receivedTexts(), (std::vector<std::string>{"72", "S95", "72"}));
}

}  // namespace
