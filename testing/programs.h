#pragma once
// Helpers for tests that drive the built programs: the sample workstation, a program run as its
// caller starts it, and colour counts in window grabs.
#include <QColor>
#include <QImage>
#include <map>
#include <string>
#include <vector>

#include "testing/temp_prefix.h"

namespace testing_support {

// Builds the sample workstation (scripts/sample-prefix.sh) in the prefix; false when it fails.
bool makeSamplePrefix(const TempPrefix& prefix);

// Runs a program in the prefix, offscreen, with extra environment variables; its exit code, or
// -1 when it was killed or did not end within the time limit (then it is killed). With
// `errors` and `output`, what the program wrote to standard error and output is kept there.
int runProgram(const std::string& program, const std::vector<std::string>& arguments,
               const TempPrefix& prefix, const std::map<std::string, std::string>& environment = {},
               int timeoutMs = 120000, std::string* errors = nullptr,
               std::string* output = nullptr);

// A shell command's exit code (-1 when it did not end normally or could not start) and what it
// wrote to standard output (the command adds "2>&1" for its errors too).
struct CommandRun {
  int exitCode = -1;
  std::string output;
};
CommandRun runCommand(const std::string& command);

// The pixels of an image within `tolerance` of a colour in each channel.
int pixelsNear(const QImage& image, QColor colour, int tolerance = 24);

}  // namespace testing_support
