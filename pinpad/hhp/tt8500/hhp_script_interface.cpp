#include "pinpad/hhp/tt8500/hhp_script_interface.h"

#include <new>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/device/message_pump.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/settings/rm_registry.h"
#include "pinpad/hhp/status/hhp_kept_window.h"
#include "platform/files.h"
#include "platform/known_folders.h"
#include "pinpad/hhp/tt8500/tt8500_exchanges.h"

namespace pinpad {
namespace {

scriptiface::ScriptInterfaceClient::Hooks LibraryHooks() {
  return {
      .closing = [] { return _ClosingApplication != 0; },
      .pump = [] { ProcessPendingMessages(); },
      // The server's library came after the kept windows' release was armed: its statics
      // would go at exit before that release lets the server object go.
      .serverMade =
          [](int32_t type) { hhp::ArmKeptWindowsRelease(scriptiface::ScriptServerProgId(type)); }};
}

std::string SlideValueName(int32_t n) { return "ID " + std::to_string(n); }

// The slide-object key, opened with full access or read-only (made when missing either way).
bool OpenSlideKey(TRMRegistry& reg, bool write) {
  reg.RootKey = hkey_CURRENT_USER;
  reg.AccessMask.key_ALL_ACCESS = write;
  reg.AccessMask.key_READ = !write;
  reg.SubKey = DeviceSettingsKey(DeviceDisplayName(kHHPTT8500)) + "\\SlideShowObjects";
  reg.OnError = [](TRMRegistry&, const std::string&) {};  // reported through the results only
  return reg.OpenKey(true);
}

}  // namespace

int32_t ConnectionTypeOf(std::string_view comType) {
  if (comType == "Serial") return 0;
  if (comType == "USB") return 1;
  return -1;
}

THHPIScriptInterface::THHPIScriptInterface() : ScriptInterfaceClient(LibraryHooks()) {
  Connect(-1, -1, -1);
}

void THHPIScriptInterface::Connect(int32_t type, int32_t port, int32_t baud) {
  if (type == -1) {
    int32_t savedPort = 1;
    std::string comType;
    ReadTT8500Settings(savedPort, comType);
    type = ConnectionTypeOf(comType);
    port = savedPort;
    baud = tt8500::kBaudRate;
  }
  ScriptInterfaceClient::Connect(type, port, baud);
}

void THHPIScriptInterface::MarkSlideShowObject(int32_t n) {
  TRMRegistry reg;
  if (OpenSlideKey(reg, true)) reg.WriteInteger(SlideValueName(n), 1);
}

bool THHPIScriptInterface::IsSlideShowObjectStored(int32_t n, bool& stored) {
  TRMRegistry reg;
  stored = OpenSlideKey(reg, false) && reg.ReadInteger(SlideValueName(n)) == 1;
  return stored;
}

bool THHPIScriptInterface::DeleteSlideShowObject(int32_t n) {
  TRMRegistry reg;
  if (!OpenSlideKey(reg, true)) return false;
  const std::string blank = platform::tempFolder() + "blank.jpg";
  if (platform::fileExists(blank)) LoadMemBitmap(n, 2, blank);
  return reg.DeleteValue(SlideValueName(n));
}

std::unique_ptr<THHPIScriptInterface>& CurrentScriptInterface() {
  // Never destroyed by itself: only the family's unload step lets it go, after releasing the
  // server, whatever order the process's exit runs static destructors in. It lives in static
  // storage, not on the heap, so a first use during that unload leaves nothing behind.
  using Holder = std::unique_ptr<THHPIScriptInterface>;
  alignas(Holder) static unsigned char storage[sizeof(Holder)];
  static Holder* current = new (storage) Holder();
  return *current;
}

}  // namespace pinpad
