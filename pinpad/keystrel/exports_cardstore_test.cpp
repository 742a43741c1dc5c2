// The card-store exports as an outside caller meets them: a C program loads libKeystrel.so with
// dlopen and checks saves and lookups (see test_helpers/cardstore_client.c).
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <sys/wait.h>

#include "pinpad/core/card/secrets.h"
#include "testing/temp_prefix.h"
#include "testing/programs.h"

namespace {

using testing_support::TempPrefix;

using testing_support::CommandRun;
// The client's exit code and output; it inherits the prefix of the running test.
CommandRun runClient(const std::string& marker, const char* mode = "") {
  // A client that hangs is ended after 60 seconds (exit code 124).
  std::string command = std::string("timeout 60 '") + KEL_CARDSTORE_CLIENT + "' '" +
                        KEL_KEYSTREL_LIBRARY + "' '" + marker + "' " + mode + " 2>&1";
  // The marker stands in single quotes for the shell, so it must not contain one itself. The mode
  // is unquoted, so the default empty mode adds no argument at all.
  return testing_support::runCommand(command);
}

TEST(CardStoreExports, AnOutsideCallerWithTheMarkerGetsTheCardAndOthersGetNothing) {
  TempPrefix prefix;
  pinpad::ProvisionCallerMarker("Mk7-q2Lp#9zW");
  CommandRun run = runClient("Mk7-q2Lp#9zW");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The comma and space matter: a plain "0 failed" would also match "10 failed".
  EXPECT_NE(run.output.find(", 0 failed"), std::string::npos) << run.output;
}

TEST(CardStoreExports, WithoutAProvisionedMarkerNoCallerGetsRawData) {
  TempPrefix prefix;
  CommandRun run = runClient("Mk7-q2Lp#9zW", "unprovisioned");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(", 0 failed"), std::string::npos) << run.output;
}

TEST(CardStoreExports, AMarkerFileOthersCouldHavePutThereGivesNoCallerRawDataAndNeverHangs) {
  namespace fs = std::filesystem;
  // Each row spoils one property of a valid marker file. A failed ASSERT leaves only its lambda,
  // so the loop still goes on. The chown row needs the right to give files away, normally root.
  const std::function<void(const fs::path&)> spoilers[] = {
      [](const fs::path& f) { fs::permissions(f, fs::perms::group_write, fs::perm_options::add); },
      [](const fs::path& f) {
        fs::permissions(f.parent_path(), fs::perms::others_write, fs::perm_options::add);
      },
      [](const fs::path& f) { ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0); },
      [](const fs::path& f) {
        // The real file moves aside first, since a link cannot be created over an existing name.
        // Followed, the link would still lead to the right marker.
        fs::rename(f, f.string() + ".real");
        fs::create_symlink(f.string() + ".real", f);
      },
      [](const fs::path& f) {
        // Opening a FIFO for reading normally blocks until a writer comes, and none does here. A
        // client stuck on it would end with 124 and fail the exit code check.
        fs::remove(f);
        ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
      },
  };
  int n = 0;
  for (const auto& spoil : spoilers) {
    // Counts from 1, so a failure traced as 5 belongs to the FIFO row.
    SCOPED_TRACE(++n);
    TempPrefix prefix;
    pinpad::ProvisionCallerMarker("Mk7-q2Lp#9zW");
    // Spoiling must follow provisioning, because the rows change a file that already exists.
    spoil(prefix.host(pinpad::CallerMarkerFile()));
    CommandRun run = runClient("Mk7-q2Lp#9zW", "unprovisioned");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(", 0 failed"), std::string::npos) << run.output;
  }
}

}  // namespace
