// KeystrelProvision, the installation's program that stores the caller marker and the card-data
// password: run as an administrator would, with the secret on its standard input.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pinpad/core/card/secrets.h"
#include "testing/temp_prefix.h"
#include "testing/programs.h"

namespace {

namespace fs = std::filesystem;
using namespace pinpad;
using testing_support::TempPrefix;

const std::string kMarker = "Mk7-q2Lp#9zW";
const std::string kPassword = "P4ssw0rd-of-the-card-data-object/64-characters!long+enough_here=";

class Secrets : public ::testing::Test {
 protected:
  TempPrefix prefix;
};

// Runs the provisioning program with `input` on its standard input; its exit code and output.
using testing_support::CommandRun;
CommandRun provision(const TempPrefix& prefix, const std::string& option,
                     const std::string& input) {
  fs::path in = prefix.root() / "stdin.txt";
  std::ofstream(in, std::ios::binary) << input;
  CommandRun run = testing_support::runCommand(std::string("'") + KEL_KEYSTREL_PROVISION + "' " +
                                               option + " < '" + in.string() + "' 2>&1");
  fs::remove(in);
  return run;
}

TEST_F(Secrets, TheProvisioningProgramReadsTheSecretFromStandardInput) {
  CommandRun marker = provision(prefix, "--caller-marker", kMarker + "\n");
  EXPECT_EQ(marker.exitCode, 0) << marker.output;
  EXPECT_EQ(marker.output.find(kMarker), std::string::npos);
  EXPECT_TRUE(IsCallerMarker(kMarker));

  CommandRun password = provision(prefix, "--card-data-password", kPassword + "\r\n");
  EXPECT_EQ(password.exitCode, 0) << password.output;
  EXPECT_EQ(password.output.find(kPassword), std::string::npos);
  EXPECT_EQ(ReadCardDataAccessPassword()->view(), kPassword);

  CommandRun bad = provision(prefix, "--caller-marker", "too-short\n");
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.output.find("12 printable ASCII characters"), std::string::npos) << bad.output;
  EXPECT_EQ(bad.output.find("too-short"), std::string::npos);
  EXPECT_TRUE(IsCallerMarker(kMarker));  // the old marker stays

  EXPECT_EQ(provision(prefix, "", "").exitCode, 2);
  EXPECT_EQ(provision(prefix, "--caller-marker=" + kMarker, "").exitCode, 2);
}

TEST_F(Secrets, TheProvisioningProgramMakesNoCoreDump) {
  int input[2];
  ASSERT_EQ(::pipe(input), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(input[0], STDIN_FILENO);
    ::close(input[1]);
    int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, STDOUT_FILENO);
    ::dup2(devnull, STDERR_FILENO);
    ::execl(KEL_KEYSTREL_PROVISION, KEL_KEYSTREL_PROVISION, "--caller-marker",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(input[0]);
  // While it waits for the secret on its input: core files of size 0, and not dumpable (so
  // /proc/<pid>/limits of the program itself, once it runs, says so).
  std::string limits;
  for (int i = 0; i < 1000 && limits.find("Max core file size        0                    0") ==
                                  std::string::npos;
       ++i) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/limits");
    std::stringstream text;
    text << in.rdbuf();
    limits = text.str();
    if (limits.find("Max core file size        0                    0") == std::string::npos)
      ::usleep(10000);
  }
  EXPECT_NE(limits.find("Max core file size        0                    0"), std::string::npos)
      << limits;
  ASSERT_EQ(::write(input[1], (kMarker + "\n").data(), kMarker.size() + 1),
            static_cast<ssize_t>(kMarker.size() + 1));
  ::close(input[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(IsCallerMarker(kMarker));
}

}  // namespace
