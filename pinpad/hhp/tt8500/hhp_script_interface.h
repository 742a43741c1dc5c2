#pragma once
// THHPIScriptInterface: the device library's one client of the TT8500 and TT8501 script servers
// (components/script_server), with what only the library knows: the TT8500's saved connection,
// the library's unload flag and message pump, and the registry list of the slides stored on the
// pad ("ID " + number = 1 under the "HHP TT8500" device key's "\SlideShowObjects", for both
// models).
#include <cstdint>
#include <memory>

#include "components/script_server/script_interface_client.h"

namespace pinpad {

class THHPIScriptInterface : public scriptiface::ScriptInterfaceClient {
 public:
  // Made with a server object set up from the TT8500's stored settings; no port is opened yet.
  THHPIScriptInterface();

  // As the client's; type -1 connects as the TT8500's saved settings say: "COM Type" "Serial"
  // the serial server, "USB" the USB one, anything else type -1 (the USB server); its "COM Port"
  // and 38400 baud.
  void Connect(int32_t type, int32_t port, int32_t baud);

  // Marks slide `n` as stored on the pad; a key that cannot be opened is passed over.
  void MarkSlideShowObject(int32_t n);
  // Whether slide `n` is marked; `stored` receives the same answer.
  bool IsSlideShowObjectStored(int32_t n, bool& stored);
  // Overwrites the pad's copy with "blank.jpg" of the user's temporary folder when that file is
  // there (the object itself stays on the pad), then removes the mark; the removal's result.
  bool DeleteSlideShowObject(int32_t n);
};

// The TT8500's saved connection type as a client type: "Serial" 0, "USB" 1, anything else -1.
int32_t ConnectionTypeOf(std::string_view comType);

// The library's one script-interface object: made by the TT8500 and TT8501 windows when they
// connect and deleted when they close the pad; none at other times.
std::unique_ptr<THHPIScriptInterface>& CurrentScriptInterface();
// The process's script interface object, or null.
inline THHPIScriptInterface* CurrentScriptPad() { return CurrentScriptInterface().get(); }

}  // namespace pinpad
