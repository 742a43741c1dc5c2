/*
 * Judges from environment variables alone whether Qt can show windows, and filters one notice out
 * of Qt's messages. displayKind splits the platform list and takes the first entry that kindOf
 * does not rate None; requireDisplay turns None into a message and false. The message filter is
 * independent of this and passes other messages to the handler it replaced.
 */
#include "platform/display.h"

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

namespace platform {
namespace {

bool set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// One platform name with its options ("offscreen:fontengine=freetype") cut off.
DisplayKind kindOf(std::string_view platform) {
  platform = platform.substr(0, platform.find(':'));
  if (platform == "xcb") return set("DISPLAY") ? DisplayKind::Screen : DisplayKind::None;
  // A prefix test, so "wayland-egl" needs WAYLAND_DISPLAY just as "wayland" does.
  if (platform.rfind("wayland", 0) == 0)
    return set("WAYLAND_DISPLAY") ? DisplayKind::Screen : DisplayKind::None;
  if (platform == "offscreen" || platform == "minimal") return DisplayKind::Hidden;
  return DisplayKind::Screen;  // a framebuffer, VNC and the like show without a display server
}

QtMessageHandler g_nextHandler = nullptr;

void dropSizeHintNotice(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains(QLatin1String("propagateSizeHints"))) return;
  if (g_nextHandler) g_nextHandler(type, context, text);
}

}  // namespace

void dropPlatformNotices() {
  // The static initializer runs once. A second installation would get dropSizeHintNotice back as
  // the previous handler, and forwarding would then call itself without end.
  static const bool installed = [] {
    g_nextHandler = qInstallMessageHandler(dropSizeHintNotice);
    return true;
  }();
  (void)installed;
}

DisplayKind displayKind() {
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  if (!chosen || !*chosen)
    return set("DISPLAY") || set("WAYLAND_DISPLAY") ? DisplayKind::Screen : DisplayKind::None;
  // Qt tries the platforms of a list in turn and takes the first that starts.
  const std::string_view list = chosen;
  // For "xcb;offscreen" without DISPLAY, the first pass reads 0 to 3 and gets None; the next
  // starts at 4 and returns Hidden. After the last entry start is size + 1, which ends the loop.
  for (size_t start = 0; start <= list.size();) {
    size_t end = list.find(';', start);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view one = list.substr(start, end - start);
    if (!one.empty())
      if (DisplayKind kind = kindOf(one); kind != DisplayKind::None) return kind;
    start = end + 1;
  }
  return DisplayKind::None;
}

bool requireDisplay(const char* program) {
  if (displayKind() != DisplayKind::None) return true;
  std::cerr << program
            << ": needs a display to show its window; there is none (set DISPLAY, or run it "
               "under xvfb-run)"
            << std::endl;
  return false;
}

}  // namespace platform
