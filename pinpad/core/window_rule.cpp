/*
 * Chooses the window that owns the library's dialogs for the length of a scope, then puts the
 * earlier one back.
 */
#include "pinpad/core/window_rule.h"

#include "pinpad/core/device_settings.h"
#include "pinpad/core/library_state.h"
#include "pinpad/core/rm_registry.h"

namespace pinpad {

bool ReadIgnoreLibraryHandleParameter() noexcept {
  try {
    TRMRegistry reg;
    reg.RootKey = hkey_LOCAL_MACHINE;
    reg.AccessMask.key_ALL_ACCESS = false;
    reg.AccessMask.key_READ = true;
    reg.SubKey = std::string(kProductKey);
    // A missing key gives false, as does an exception, so by default a valid caller window is
    // used.
    if (!reg.OpenKey(false)) return false;
    return reg.ReadBool("IgnoreLibraryHandleParameter");
  } catch (...) {
    return false;
  }
}

bool WindowRuleApplies(platform::HWND caller) noexcept {
  return platform::IsWindow(caller) && !ReadIgnoreLibraryHandleParameter();
}

// The old owner is saved before either branch; a caller the rule turns down leaves it in place.
ApplicationWindowScope::ApplicationWindowScope(platform::HWND caller, Variant variant) noexcept
    : remembered_(Library().ApplicationWindow) {
  if (variant == kNoWindow)
    Library().ApplicationWindow = 0;
  else if (WindowRuleApplies(caller))
    Library().ApplicationWindow = caller;
}

ApplicationWindowScope::~ApplicationWindowScope() { Library().ApplicationWindow = remembered_; }

}  // namespace pinpad
