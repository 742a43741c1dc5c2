#pragma once
// Scrivo's start.
#include <string_view>

namespace scrivo {

inline constexpr int kExitFailed = 2;

// Runs the program inside an existing QApplication: the form's load runs the whole program,
// then the form unloads (closing the pad). The caller learns the outcome from the presence of
// the image file; the exit code is 0 (saved or cancelled) or kExitFailed when the command line
// or the start was refused or the signature could not be saved.
int Run(std::string_view commandLine);

}  // namespace scrivo
