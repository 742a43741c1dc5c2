#pragma once
// Window handles: opaque 32-bit ids from a table of live windows, so code that passes Windows
// window handles around (owner windows, the application window) can check them with IsWindow.
// A widget is entered on first request and leaves the table when it is destroyed.
//
// One table per process: a library that carries its own copy of this layer is handed the
// program's table when it is loaded (with the COM runtime's services, KelComAttach), so a handle
// made by the program names the same window inside the library.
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
// The owner of a window: the handle of the window its widget belongs to (its parent's window),
// 0 for a window without one or a handle that names no live window.
HWND ownerOf(HWND handle);

namespace detail {

// The table's entry points, as one copy of this layer hands them to another.
struct WindowTable {
  unsigned version;
  HWND (*handleOf)(QWidget* widget);
  QWidget* (*widgetOf)(HWND handle);
};
constexpr unsigned kWindowTableVersion = 1;

// This copy's own table, and the one in use (the attached one, else this copy's own).
const WindowTable& localWindowTable();
const WindowTable& processWindowTable();
// Makes this copy use `table` from now on; one of another version, or this copy's own, is
// ignored.
void attachWindowTable(const WindowTable* table);

}  // namespace detail

}  // namespace platform
