#include "platform/window_handles.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <map>
#include <mutex>

namespace platform {
namespace {

std::mutex g_mutex;
std::map<HWND, QPointer<QWidget>> g_windows;
HWND g_next = 0x10000;  // small numbers look like bogus handles; keep real ones apart

}  // namespace

HWND handleOf(QWidget* widget) {
  if (!widget) return 0;
  std::lock_guard lock(g_mutex);
  for (auto it = g_windows.begin(); it != g_windows.end();) {
    if (!it->second) {
      it = g_windows.erase(it);  // forget destroyed windows as we go
    } else if (it->second == widget) {
      return it->first;
    } else {
      ++it;
    }
  }
  HWND h = g_next;
  g_next += 4;
  g_windows.emplace(h, QPointer<QWidget>(widget));
  return h;
}

QWidget* widgetOf(HWND handle) {
  std::lock_guard lock(g_mutex);
  auto it = g_windows.find(handle);
  return it == g_windows.end() ? nullptr : it->second.data();
}

bool IsWindow(HWND handle) { return widgetOf(handle) != nullptr; }

}  // namespace platform
