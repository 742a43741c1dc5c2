/*
 * Keeps the process-wide choice of UI services, an installed object or else the Qt one, and the
 * switch for immediate offscreen answers.
 */
#include "platform/ui_services.h"

#include <QGuiApplication>
#include <atomic>
#include <mutex>

namespace platform {
namespace {

std::mutex g_uiMutex;
UiServices* g_installed = nullptr;
std::atomic<bool> g_offscreenBoxesAnswerAtOnce{true};

}  // namespace

UiServices& ui() {
  std::lock_guard lock(g_uiMutex);
  if (g_installed) return *g_installed;
  // Built at the first call that finds nothing installed, then kept for later calls.
  static std::unique_ptr<UiServices> qt = makeQtUiServices();
  return *qt;
}

void setUi(UiServices* services) {
  std::lock_guard lock(g_uiMutex);
  g_installed = services;
}

void setOffscreenBoxesAnswerAtOnce(bool answer) { g_offscreenBoxesAnswerAtOnce = answer; }

bool boxesAnswerAtOnce() {
  return g_offscreenBoxesAnswerAtOnce && QGuiApplication::platformName() == "offscreen";
}

}  // namespace platform
