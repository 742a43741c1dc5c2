#pragma once
// Scrivo's start.
#include <string_view>

namespace scrivo {

// Runs the program inside an existing QApplication: the form's load runs the whole program,
// then the form unloads (closing the pad). Returns 0: the caller learns the outcome from the
// presence of the image file.
int Run(std::string_view commandLine);

}  // namespace scrivo
