#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QStringList>
#include <mutex>
#include <thread>

namespace platform {
namespace {

std::mutex g_preparingMutex;
std::thread g_configuring;  // the configuration alone, before the application object exists
std::thread g_preparing;    // the configuration (or the wait for it) and Qt's font list

bool namesCacheFolder(FcConfig* config) {
  FcStrList* folders = FcConfigGetCacheDirs(config);
  if (!folders) return false;
  const bool named = FcStrListNext(folders) != nullptr;
  FcStrListDone(folders);
  return named;
}

}  // namespace

bool loadFontConfiguration() {
  FcConfig* config = FcConfigCreate();
  if (!config) return false;
  const bool loaded = FcConfigParseAndLoad(config, nullptr, FcTrue) && namesCacheFolder(config) &&
                      FcConfigBuildFonts(config) && FcConfigSetCurrent(config);
  // The configuration in use holds its own reference.
  FcConfigDestroy(config);
  return loaded;
}

void prepareFontConfigurationInBackground() {
  std::lock_guard lock(g_preparingMutex);
  if (g_configuring.joinable() || g_preparing.joinable()) return;
  g_configuring = std::thread([] { loadFontConfiguration(); });
}

void prepareFontsInBackground() {
  std::lock_guard lock(g_preparingMutex);
  if (g_preparing.joinable()) return;
  g_preparing = std::thread([configuring = std::move(g_configuring)]() mutable {
    if (configuring.joinable())
      configuring.join();
    else
      loadFontConfiguration();
    // Qt's font list, read once per process under Qt's own lock.
    QFontDatabase::families();
  });
}

void awaitFonts() {
  std::lock_guard lock(g_preparingMutex);
  if (g_preparing.joinable()) g_preparing.join();
  if (g_configuring.joinable()) g_configuring.join();
}

}  // namespace platform
