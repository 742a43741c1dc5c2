/*
 * Swaps the library's application window for the length of a scope: the constructor remembers the
 * current one and may replace it, the destructor writes the remembered value back. Nested scopes
 * must therefore end in reverse order.
 */
#include "pinpad/core/device/window_rule.h"

#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/device/library_state.h"

namespace pinpad {

bool WindowRuleApplies(platform::HWND caller) noexcept {
  try {
    return platform::IsWindow(caller) && !ReadIgnoreLibraryHandleParameter();
  } catch (...) {
    return false;  // a failure here leaves the application window alone
  }
}

ApplicationWindowScope::ApplicationWindowScope(platform::HWND caller, Variant variant) noexcept
    : remembered_(Library().ApplicationWindow) {
  if (variant == kNoWindow) {
    Library().ApplicationWindow = 0;
  } else if (WindowRuleApplies(caller)) {
    Library().ApplicationWindow = caller;
  } else if (variant == kCallerWindowOrNone) {
    // The current window stays during the call; the zero takes effect in the destructor.
    remembered_ = 0;
  }
}

ApplicationWindowScope::~ApplicationWindowScope() { Library().ApplicationWindow = remembered_; }

}  // namespace pinpad
