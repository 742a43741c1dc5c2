// Every built program answers --help with its usage and 0, and refuses an option it does not
// know with 2, before any work: without a display and in a prefix without settings, work would
// show as a complaint about either, or as a file in the prefix.
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "testing/programs.h"
#include "testing/temp_prefix.h"

namespace {

namespace fs = std::filesystem;

struct UsageCase {
  const char* name;
  const char* path;
  int refused;  // the exit code of an unknown option
};

const UsageCase kUsageCases[] = {
    {"Pagoro", KEL_PAGORO, 2},
    {"Melvane", KEL_MELVANE, 2},
    {"Tresk", KEL_TRESK, 2},
    {"Dorrin", KEL_DORRIN, 2},
    {"Palvo", KEL_PALVO, 2},
    {"Stilloe", KEL_STILLOE, 2},
    {"Scrivo", KEL_SCRIVO, 2},
    {"regsvr32", KEL_REGSVR32, 1},  // a registration tool's callers read 1 as a bad command line
    {"KelClipboardOwner", KEL_CLIPBOARD_OWNER, 2},
    {"KelPaymentServerSim", KEL_PAYMENT_SERVER_SIM, 2},
    {"kel-print-sink", KEL_PRINT_SINK, 2},
    {"KeystrelProvision", KEL_KEYSTREL_PROVISION, 2},
};

// No display at all: a program that went on to its window would say it needs one.
const std::map<std::string, std::string> kNoDisplay = {
    {"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};

// Everything under a folder, to see that a run left it as it was.
std::set<std::string> treeOf(const fs::path& folder) {
  std::set<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) paths.insert(entry.path());
  return paths;
}

TEST(ProgramUsage, HelpPrintsTheUsageAndEndsWithZeroBeforeAnyWork) {
  for (const auto& p : kUsageCases) {
    for (const char* help : {"--help", "-h"}) {
      testing_support::TempPrefix prefix;
      const std::set<std::string> before = treeOf(prefix.root());
      std::string errors, output;
      EXPECT_EQ(
          testing_support::runProgram(p.path, {help}, prefix, kNoDisplay, 30000, &errors, &output),
          0)
          << p.name << " " << help << ": " << errors;
      EXPECT_EQ(output.rfind(std::string("usage: ") + p.name, 0), 0u) << p.name << ": " << output;
      EXPECT_GT(output.find('\n'), 0u) << p.name;
      EXPECT_NE(output.find("\n  "), std::string::npos) << p.name << " says no more: " << output;
      EXPECT_EQ(errors, "") << p.name;
      EXPECT_EQ(treeOf(prefix.root()), before) << p.name << " worked in the prefix";
    }
  }
}

TEST(ProgramUsage, AnUnknownOptionIsRefusedNamingItBeforeAnyWork) {
  for (const auto& p : kUsageCases) {
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--bogus"}, std::vector<std::string>{"INV_1.TXT", "-x"}}) {
      testing_support::TempPrefix prefix;
      const std::set<std::string> before = treeOf(prefix.root());
      std::string errors, output;
      EXPECT_EQ(
          testing_support::runProgram(p.path, words, prefix, kNoDisplay, 30000, &errors, &output),
          p.refused)
          << p.name << " " << words.back() << ": " << errors;
      if (p.refused == 2) {
        EXPECT_EQ(errors.rfind(std::string(p.name) + ": unknown option '" + words.back() + "'\n" +
                                   "usage: " + p.name,
                               0),
                  0u)
            << p.name << ": " << errors;
      } else {
        EXPECT_NE(errors.find(words.back()), std::string::npos) << p.name << ": " << errors;
      }
      EXPECT_EQ(output, "") << p.name;
      EXPECT_EQ(treeOf(prefix.root()), before) << p.name << " worked in the prefix";
    }
  }
}

// The window programs that take no argument refuse one rather than ignore it.
TEST(ProgramUsage, TheWindowProgramsWithoutArgumentsRefuseOne) {
  for (const auto& [name, path] : {std::pair{"Tresk", KEL_TRESK}, std::pair{"Dorrin", KEL_DORRIN},
                                   std::pair{"Palvo", KEL_PALVO}}) {
    testing_support::TempPrefix prefix;
    std::string errors;
    EXPECT_EQ(testing_support::runProgram(path, {"INV_1.TXT"}, prefix, kNoDisplay, 30000, &errors),
              2)
        << name;
    EXPECT_EQ(errors.rfind(std::string(name) + ": takes no arguments ('INV_1.TXT' given)\n", 0), 0u)
        << name << ": " << errors;
  }
}

// A signature program refusing its argument names it whole with the form it should have had,
// and Qt's notice about size hints, printed at every offscreen window, is not passed on.
TEST(ProgramUsage, ASignatureProgramNamesARefusedArgumentWholeAndQtsNoticeIsDropped) {
  testing_support::TempPrefix prefix;
  ASSERT_TRUE(testing_support::makeSamplePrefix(prefix));
  std::string errors;
  EXPECT_EQ(testing_support::runProgram(KEL_SCRIVO, {"NOPE_1.TXT"}, prefix, {}, 60000, &errors), 2);
  EXPECT_NE(errors.find("Invalid invoice number: NOPE_1.TXT"), std::string::npos) << errors;
  EXPECT_NE(errors.find("INV<number> or REF<reference>"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("propagateSizeHints"), std::string::npos) << errors;
}

}  // namespace
