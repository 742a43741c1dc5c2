// The install step that links built programs into a prefix's "C:\KEL\": the script and the test
// support function that does the same for tests.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

#include "platform/process.h"
#include "testing/install_programs.h"
#include "testing/temp_prefix.h"
#include "testing/helpers.h"

namespace {

using testing_support::readHostFile;

namespace fs = std::filesystem;

// A build folder whose bin/ holds small scripts named like the programs (ending with a code of
// their own) and a shared library that is not a program.
class InstallStep : public ::testing::Test {
 protected:
  void SetUp() override {
    build = prefix.root() / "build";
    fs::create_directories(build / "bin");
    int code = 10;
    for (const char* program : {"Tresk", "Dorrin", "Pagoro"}) {
      std::ofstream(build / "bin" / program) << "#!/bin/sh\nexit " << code++ << "\n";
      fs::permissions(build / "bin" / program, fs::perms::owner_all);
    }
    std::ofstream(build / "bin" / "libKeystrel.so") << "not a program";
  }

  int runScript(const fs::path& target) {
    std::string command = "bash '" KEL_INSTALL_SCRIPT "' '" + build.string() + "' '" +
                          target.string() + "' >/dev/null 2>&1";
    return std::system(command.c_str());
  }

  testing_support::TempPrefix prefix;
  fs::path build;
};

TEST_F(InstallStep, ScriptLinksTheBuiltProgramsSoWindowsCommandLinesStartThem) {
  // A "kel" folder in another letter case is reused, and an older link under another case goes.
  fs::create_directories(prefix.root() / "drives/c/kel");
  fs::create_symlink("/bin/true", prefix.root() / "drives/c/kel/TRESK");
  ASSERT_EQ(runScript(prefix.root()), 0);
  ASSERT_EQ(runScript(prefix.root()), 0);  // again: the links are replaced, nothing fails

  EXPECT_FALSE(fs::exists(prefix.root() / "drives/c/KEL"));
  EXPECT_FALSE(fs::is_symlink(prefix.root() / "drives/c/kel/TRESK"));
  EXPECT_EQ(fs::read_symlink(prefix.root() / "drives/c/kel/Tresk"), build / "bin" / "Tresk");
  EXPECT_FALSE(fs::exists(prefix.root() / "drives/c/kel/Melvane"));
  EXPECT_FALSE(fs::exists(prefix.root() / "drives/c/kel/libKeystrel.so"));

  EXPECT_EQ(platform::runProcess("C:\\KEL\\Tresk.exe "), 10);
  EXPECT_EQ(platform::runProcess("C:\\KEL\\Dorrin.exe "), 11);
  EXPECT_EQ(platform::runProcess("C:\\KEL\\Pagoro.exe INV_1.TXT"), 12);
  EXPECT_EQ(platform::runProcess("C:\\KEL\\Melvane.exe INV_1.TXT"), -1);
}

// The libraries are registered with the build's regsvr32, in the prefix given; one that cannot
// be registered fails the install with its name.
TEST_F(InstallStep, ScriptRegistersTheBuiltLibrariesInThePrefix) {
  const fs::path calls = prefix.root() / "regsvr32.calls";
  const auto fakeRegSvr = [&](int status) {
    std::ofstream(build / "bin" / "regsvr32") << "#!/bin/sh\necho \"$KEL_PREFIX $*\" >>'"
                                              << calls.string() << "'\nexit " << status << "\n";
    fs::permissions(build / "bin" / "regsvr32", fs::perms::owner_all);
  };
  fakeRegSvr(0);
  std::ofstream(build / "bin" / "libQuorra.so") << "a library";
  ASSERT_EQ(runScript(prefix.root()), 0);
  EXPECT_EQ(readHostFile(calls),
            prefix.root().string() + " /s " + (build / "bin/libKeystrel.so").string() + "\n" +
                prefix.root().string() + " /s " + (build / "bin/libQuorra.so").string() + "\n");

  fakeRegSvr(3);
  EXPECT_NE(runScript(prefix.root()), 0);
}

// The scripts a person runs by hand say how they are used, and refuse what they do not take
// before doing anything.
TEST(Scripts, HelpPrintsTheUsageAndAnUnknownOptionIsRefused) {
  struct Case {
    const char* script;
    const char* arguments;
    int status;
    const char* says;
  } cases[] = {
      {"install-prefix.sh", "--help", 0, "scripts/install-prefix.sh <build-dir> [prefix]"},
      {"sample-prefix.sh", "--help", 0, "usage: "},
      {"sample-prefix.sh", "", 2, "usage: "},
      {"test.sh", "--help", 0, "usage: "},
      {"test.sh", "--sanitise", 2, "unknown option '--sanitise'"},
      {"test.sh", "--sanitize --fast", 2, "unknown option '--fast'"},
  };
  for (const auto& c : cases) {
    const std::string command =
        std::string("bash '" KEL_SOURCE_DIR "/scripts/") + c.script + "' " + c.arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = ::pclose(pipe);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.status)
        << c.script << " " << c.arguments << ": " << output;
    EXPECT_NE(output.find(c.says), std::string::npos)
        << c.script << " " << c.arguments << ": " << output;
    EXPECT_EQ(output.find("setup:"), std::string::npos) << "it set up before refusing";
  }
}

TEST_F(InstallStep, ScriptRefusesAFolderWithoutPrograms) {
  build = prefix.root() / "nothing built";
  EXPECT_NE(runScript(prefix.root()), 0);
  EXPECT_FALSE(fs::exists(prefix.root() / "drives/c/KEL"));
}

// The machine hive the script writes is its owner's alone, as the registry makes it; a hive or
// lock that is a link is refused, the link and its target left as they were.
TEST_F(InstallStep, ScriptWritesTheMachineHiveOnlyAsAPlainFileOfItsOwner) {
  ASSERT_EQ(runScript(prefix.root()), 0);
  const fs::path hive = prefix.root() / "system.reg";
  EXPECT_NE(readHostFile(hive).find("NET Framework Setup\\NDP\\v4\\Full]"), std::string::npos);
  EXPECT_EQ(fs::status(hive).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  for (const char* linked : {"system.reg", "system.reg.lock"}) {
    SCOPED_TRACE(linked);
    testing_support::TempPrefix other;
    const fs::path target = other.root() / "elsewhere.reg";
    std::ofstream(target) << "REGEDIT4\r\n";
    fs::create_symlink(target, other.root() / linked);
    EXPECT_NE(runScript(other.root()), 0);
    EXPECT_EQ(fs::read_symlink(other.root() / linked), target);
    EXPECT_EQ(readHostFile(target), "REGEDIT4\r\n");
  }
}

TEST_F(InstallStep, TestSupportLinksTheSameProgramsAndTakesAFakeInTheirPlace) {
  EXPECT_EQ(testing_support::installBuiltPrograms(prefix.root(), build),
            (std::vector<std::string>{"Pagoro", "Tresk", "Dorrin"}));
  EXPECT_EQ(platform::runProcess("C:\\KEL\\Dorrin.exe "), 11);
  testing_support::linkIntoKel(prefix.root(), "Dorrin", build / "bin" / "Pagoro");
  EXPECT_EQ(platform::runProcess("C:\\KEL\\Dorrin.exe "), 12);
}

}  // namespace
