/*
 * Gives widgets numeric handles and finds the widget again from the number. The public functions
 * go through processWindowTable(), which picks an attached table if there is one and this copy's
 * own otherwise. The own table is a map guarded by a mutex; attaching swaps one atomic pointer.
 */
#include "platform/window_handles.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <map>
#include <mutex>

namespace platform {
namespace {

std::mutex g_mutex;
// QPointer turns null when its widget is destroyed, so a stale entry answers nullptr until
// localHandleOf() erases it.
std::map<HWND, QPointer<QWidget>> g_windows;
HWND g_next = 0x10000;  // small numbers look like bogus handles; keep real ones apart
std::atomic<const detail::WindowTable*> g_attached{nullptr};

HWND localHandleOf(QWidget* widget) {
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

QWidget* localWidgetOf(HWND handle) {
  std::lock_guard lock(g_mutex);
  auto it = g_windows.find(handle);
  return it == g_windows.end() ? nullptr : it->second.data();
}

}  // namespace

namespace detail {

const WindowTable& localWindowTable() {
  static const WindowTable table{kWindowTableVersion, &localHandleOf, &localWidgetOf};
  return table;
}

const WindowTable& processWindowTable() {
  const WindowTable* attached = g_attached.load(std::memory_order_acquire);
  return attached ? *attached : localWindowTable();
}

void attachWindowTable(const WindowTable* table) {
  // The version is compared before the function pointers can be used. Ignoring null means an
  // attached table stays in use.
  if (!table || table->version != kWindowTableVersion || table == &localWindowTable()) return;
  g_attached.store(table, std::memory_order_release);
}

}  // namespace detail

HWND handleOf(QWidget* widget) { return detail::processWindowTable().handleOf(widget); }

QWidget* widgetOf(HWND handle) { return detail::processWindowTable().widgetOf(handle); }

bool IsWindow(HWND handle) { return widgetOf(handle) != nullptr; }

HWND ownerOf(HWND handle) {
  QWidget* widget = widgetOf(handle);
  if (!widget || !widget->parentWidget()) return 0;
  // The parent may itself be a child inside a window; window() climbs to the enclosing one.
  return handleOf(widget->parentWidget()->window());
}

}  // namespace platform
