#pragma once
// What the viewer's tests share: the built program run in a prefix.
#include <string>

#include "testing/programs.h"
#include "testing/temp_prefix.h"

// The share the viewer finds its requests on.
inline constexpr const char* kShare = "\\\\KELSRV\\VOXHUB\\";

// The built viewer run in the prefix with one command line; its exit code (-1 when it was
// killed or did not end in time).
inline int runPagoro(const testing_support::TempPrefix& prefix, const std::string& commandLine) {
  return testing_support::runProgram(KEL_PAGORO, {commandLine}, prefix);
}
