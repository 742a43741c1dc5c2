// How every built program starts when the workstation is not there: a KEL_PREFIX that names no
// folder is refused in one line (and never created); a missing settings file is reported with
// the message of the Windows programs and, on standard error, where it was looked for.
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "platform/known_folders.h"
#include "testing/programs.h"
#include "testing/temp_prefix.h"

namespace {

namespace fs = std::filesystem;

struct Program {
  const char* name;
  const char* path;
  int refused;                         // the exit status for a refused prefix
  std::vector<std::string> arguments;  // a command line it takes
};

const Program kPrograms[] = {
    {"Pagoro", KEL_PAGORO, 2, {"INV_1.TXT"}},
    {"Melvane", KEL_MELVANE, 2, {"INV_1.TXT"}},
    {"Tresk", KEL_TRESK, 2, {}},
    {"Dorrin", KEL_DORRIN, 2, {}},
    {"Palvo", KEL_PALVO, 2, {}},
    {"Stilloe", KEL_STILLOE, 2, {"INV_1"}},
    {"Scrivo", KEL_SCRIVO, 2, {"INV_1"}},
    {"regsvr32", KEL_REGSVR32, 1, {"INV_1.TXT"}},
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(ProgramStart, AKelPrefixThatNamesNoFolderIsRefusedInOneLineAndNotCreated) {
  testing_support::TempPrefix prefix;
  const fs::path missing = prefix.root() / "typo";
  for (const auto& p : kPrograms) {
    std::string errors;
    EXPECT_EQ(testing_support::runProgram(p.path, p.arguments, prefix,
                                          {{"KEL_PREFIX", missing.string()}}, 30000, &errors),
              p.refused)
        << p.name << ": " << errors;
    EXPECT_EQ(lines(errors),
              std::vector<std::string>{std::string(p.name) + ": KEL_PREFIX=" + missing.string() +
                                       " names no folder (it is not created); create it, or "
                                       "unset KEL_PREFIX to use the default prefix"})
        << p.name;
    EXPECT_FALSE(fs::exists(missing)) << p.name;
  }
}

// Started by hand without a request: the print program and the viewer say how they are used
// and end with 2 (the viewer shows no empty window).
TEST(ProgramStart, WithoutARequestThePrintProgramAndTheViewerSayWhatTheyExpect) {
  testing_support::TempPrefix prefix;
  std::string errors;
  EXPECT_EQ(testing_support::runProgram(KEL_MELVANE, {}, prefix, {}, 30000, &errors), 2);
  EXPECT_EQ(errors.rfind("usage: Melvane <request>\n", 0), 0u) << errors;
  ASSERT_TRUE(testing_support::makeSamplePrefix(prefix));
  EXPECT_EQ(testing_support::runProgram(KEL_PAGORO, {}, prefix, {}, 30000, &errors), 2);
  EXPECT_EQ(errors, "Pagoro: no request named\nusage: Pagoro <request>\n");
}

// Without their settings every program ends (the window programs too, rather than run with
// nothing to work on): the message in the Windows programs' words, then where on this host the
// file was looked for, and under which prefix.
TEST(ProgramStart, AMissingSettingsFileSaysWhereItWasLookedFor) {
  testing_support::TempPrefix prefix;
  const std::string settings = platform::tempFolder() + "KelCatalog.ini";
  const fs::path folder = prefix.host(settings).parent_path();
  const std::pair<const char*, const char*> runs[] = {{"Melvane", "INV_1.TXT"},
                                                      {"Pagoro", "INV_1.TXT"},
                                                      {"Stilloe", "REF88"},
                                                      {"Scrivo", "REF88"},
                                                      {"Tresk", ""},
                                                      {"Dorrin", ""},
                                                      {"Palvo", ""}};
  for (const auto& [name, argument] : runs) {
    const Program& p =
        *std::find_if(std::begin(kPrograms), std::end(kPrograms),
                      [name = name](const Program& q) { return q.name == std::string(name); });
    std::string errors;
    EXPECT_EQ(testing_support::runProgram(p.path, {argument}, prefix, {}, 60000, &errors), 2)
        << name << ": " << errors;
    EXPECT_NE(errors.find("You are missing file: " + settings +
                          "    Are you running Brightmoor Workstation?"),
              std::string::npos)
        << name << ": " << errors;
    EXPECT_NE(errors.find(std::string(name) + ": " + settings + ": looked in host folder " +
                          folder.string() + " for KelCatalog.ini; prefix " +
                          prefix.root().string() + " (KEL_PREFIX)"),
              std::string::npos)
        << name << ": " << errors;
  }
}

}  // namespace
