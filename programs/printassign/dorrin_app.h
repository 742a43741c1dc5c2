#pragma once
// Dorrin's start: the editor window over the installed printers.
namespace dorrin {

// Runs the program inside an existing QApplication; returns the exit code.
int Run();

}  // namespace dorrin
