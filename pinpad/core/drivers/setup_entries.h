#pragma once
// The family driver entries that only the set-up dialog's device pages call: tests on a given
// port, logo and script loads, the Ingenico forms. Tables by the family's driver name, as the
// driver tables (driver_table.h); each family registers its own, and an entry left empty answers
// as an empty driver entry does: 1 ("Function not supported by device") or false.
//
// The entries open what they need whatever device is configured. Those that say so close it
// again themselves; the others leave it open until the family's Close entry (driver_table.h).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/window_handles.h"

namespace pinpad {

struct SetupEntries {
  using HWND = platform::HWND;

  // HHP 3100, TT8810: stores a 320 x 240 bitmap (a Windows path) as the pad's logo on that COM
  // port, opening and closing the pad; 0, or 4.
  std::function<int32_t(HWND, const std::string& bitmapFile, int32_t comPort)> LoadLogo;
  // HHP 3100, TT8810: opens the pad on that port, shows the prompt and lets the user enter up to 20
  // characters, which go to `text`; closes the pad; 0 when text was entered, 3 otherwise, 7 when
  // the pad cannot be opened.
  std::function<int32_t(HWND, const std::string& prompt, std::string* text, int32_t comPort)>
      TestPrompt;
  // TT8500 and TT8501 (the "HHP8500" table): connects to the pad's script server by connection
  // type ("Serial" or "USB") and port; sets DeviceInitialized on success; 0 or 7. Left open until
  // the family's Close.
  std::function<int32_t(HWND, const std::string& comType, int32_t comPort)> InitOnPort;
  // TT8500 and TT8501: asks the question on the connected pad; `yes` true for Yes; 0, or 3.
  std::function<int32_t(HWND, const std::string& question, bool* yes)> TestYesNo;
  // TT8500 and TT8501, on the connected pad: stores a picture file as that object (kind 1); true
  // on success.
  std::function<bool(int32_t object, int32_t kind, const std::string& file)> LoadMemBitmap;
  // TT8500 and TT8501, on the connected pad: loads a script file under that name; true on success.
  std::function<bool(const std::string& file, const std::string& scriptName)> LoadScript;
  // SC 5000: a test PIN entry on that port (no window: 0), opening and closing the pad; 4 at once
  // for a port outside 1 to 9; 0, 3, or 7 when the pad cannot be opened.
  std::function<int32_t(HWND, int32_t comPort)> TestOnPort;
  // OPOS (Ingenico 6780, 6550, 3070): the family's initialisation with its test message; closes
  // the family again on failure; 0, or 7. Left open until the family's Close.
  std::function<int32_t(HWND)> TestInit;
  // OPOS, on the open pad: stores every form file of the model's form folder; true when every
  // form was stored (false with no open pad).
  std::function<bool()> LoadAllFormsToDevice;
};

// Replaces the family's table (an empty table makes every entry answer 1 or false again).
void RegisterSetupEntries(std::string_view family, SetupEntries entries);
// The family's table; an empty one until it is registered.
const SetupEntries& SetupEntriesOf(std::string_view family);

// Calls an entry; `unsupported` when it is empty.
template <class R, class... Params, class... Args>
R CallSetupEntry(const std::function<R(Params...)>& entry, R unsupported, Args&&... args) {
  if (!entry) return unsupported;
  return entry(std::forward<Args>(args)...);
}

}  // namespace pinpad
