// The card-store exports as an outside caller meets them: a C program loads libKeystrel.so with
// dlopen and checks saves and lookups (see test_helpers/cardstore_client.c).
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

#include "pinpad/core/card/secrets.h"
#include "testing/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

struct ProgramRun {
  int exitCode;
  std::string output;
};

// The client's exit code and output; it inherits the prefix of the running test.
ProgramRun runClient(const std::string& marker, const char* mode = "") {
  std::string command = std::string("'") + KEL_CARDSTORE_CLIENT + "' '" + KEL_KEYSTREL_LIBRARY + "' '" + marker +
                        "' " + mode + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {-1, "cannot start the client"};
  std::string output;
  char buffer[256];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(CardStoreExports, AnOutsideCallerWithTheMarkerGetsTheCardAndOthersGetNothing) {
  TempPrefix prefix;
  pinpad::ProvisionCallerMarker("Mk7-q2Lp#9zW");
  ProgramRun run = runClient("Mk7-q2Lp#9zW");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(", 0 failed"), std::string::npos) << run.output;
}

TEST(CardStoreExports, WithoutAProvisionedMarkerNoCallerGetsRawData) {
  TempPrefix prefix;
  ProgramRun run = runClient("Mk7-q2Lp#9zW", "unprovisioned");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(", 0 failed"), std::string::npos) << run.output;
}

}  // namespace
