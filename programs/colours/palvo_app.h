#pragma once
// Palvo's start: the colour window, maximised, until it is closed.
namespace palvo {

inline constexpr int kExitFailed = 2;

// Runs the program inside an existing QApplication; returns the exit code: kExitFailed when the
// colours could not be saved at the close.
int Run();

}  // namespace palvo
