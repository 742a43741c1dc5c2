#pragma once
// Whether windows can be shown, decided before Qt starts: Qt aborts a program whose platform
// cannot reach a display ("Reinstalling the application may fix this problem").
namespace platform {

enum class DisplayKind {
  None,    // no display, and no platform chosen that needs none: Qt would abort
  Hidden,  // a platform that shows nothing to anybody (offscreen, minimal)
  Screen,  // windows appear on a display
};

// From QT_QPA_PLATFORM (a platform or a ";"-separated list to try in turn; empty: xcb or
// wayland), DISPLAY and WAYLAND_DISPLAY.
DisplayKind displayKind();

inline constexpr int kNoDisplayExitCode = 2;

// For a program that shows windows: true when Qt can start; otherwise writes the one line
// "<program>: needs a display to show its window; there is none (set DISPLAY, or run it under
// xvfb-run)" to standard error, and the program ends with kNoDisplayExitCode.
bool requireDisplay(const char* program);

// Installs, before the QApplication starts, a Qt message handler that drops the notice Qt's
// offscreen platform prints for every window it shows ("does not support
// propagateSizeHints()"): it tells a user nothing. Every other message goes on as before.
void dropPlatformNotices();

}  // namespace platform
