#pragma once
// Keeps a window above the normal windows, or puts it back among them.
class QWidget;

namespace common {

// on = true: the window stays above all windows that are not themselves kept on top, without
// moving, resizing or hiding it; returns 1 (0 without a window). on = false: back among the
// normal windows; returns 0.
long SetStayOnTop(QWidget* window, bool on);

}  // namespace common
