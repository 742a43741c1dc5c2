#pragma once
// Palvo's start: the colour window, maximised, until it is closed.
namespace palvo {

// Runs the program inside an existing QApplication; returns the exit code.
int Run();

}  // namespace palvo
