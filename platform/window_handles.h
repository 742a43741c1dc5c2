#pragma once
// Window handles: opaque 32-bit ids from a table of live windows, so code that passes Windows
// window handles around (owner windows, the application window) can check them with IsWindow.
// A widget is entered on first request and leaves the table when it is destroyed.
#include <cstdint>

class QWidget;

namespace platform {

using HWND = uint32_t;  // 0 is no window

// The handle of a widget, entering it into the table on first request.
HWND handleOf(QWidget* widget);
// The live widget of a handle, or nullptr.
QWidget* widgetOf(HWND handle);
// True while the handle names a live window.
bool IsWindow(HWND handle);

}  // namespace platform
