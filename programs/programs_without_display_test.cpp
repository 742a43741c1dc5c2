// Every program with a window, started where there is no display: one line that says so, and
// exit code 2, before Qt could abort. (The print program needs none; its own tests run it so.)
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "testing/programs.h"
#include "testing/temp_prefix.h"

namespace {

TEST(ProgramsWithoutDisplay, EachSaysItNeedsOneInOneLineAndEndsWithTwo) {
  testing_support::TempPrefix prefix;
  ASSERT_TRUE(testing_support::makeSamplePrefix(prefix));
  // Each with a command line it takes (the spooler, the editor and the colour selector none).
  const std::tuple<const char*, const char*, std::vector<std::string>> programs[] = {
      {"Pagoro", KEL_PAGORO, {"INV_100234.TXT"}},
      {"Tresk", KEL_TRESK, {}},
      {"Dorrin", KEL_DORRIN, {}},
      {"Palvo", KEL_PALVO, {}},
      {"Stilloe", KEL_STILLOE, {"INV100234"}},
      {"Scrivo", KEL_SCRIVO, {"INV100234"}}};
  for (const auto& [program, path, arguments] : programs) {
    std::string said;
    EXPECT_EQ(
        testing_support::runProgram(
            path, arguments, prefix,
            {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, 60000, &said),
        2)
        << program << ": " << said;
    EXPECT_EQ(said.rfind(std::string(program) + ": needs a display", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << program << ": " << said;
  }
}

}  // namespace
