#pragma once
// Tresk's start: one instance per user session, then the window with its tray icon.
namespace tresk {

inline constexpr char kAlreadyRunning[] =
    "An Instance of this program is already running.  This Instance Will End.";

// True for the first instance; another one is told so and gets false.
bool ClaimSingleInstance();

// The poll interval: 2000 ms, or $KEL_TRESK_POLL_MS (a positive number) for tests that drive
// the program headless.
int PollIntervalMs();

// Runs the program inside an existing QApplication; returns the exit code.
int Run();

}  // namespace tresk
