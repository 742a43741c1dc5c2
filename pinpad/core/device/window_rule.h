#pragma once
// The window rule: for the length of a generic or family driver call the caller's window
// becomes the application window (the owner of the library's modal windows), when it is a live
// window and HKLM "SOFTWARE\Paylane" "IgnoreLibraryHandleParameter" is not set (read anew each
// time); afterwards the window that was the application window before is restored, also when
// the call fails.
#include "platform/window_handles.h"

namespace pinpad {

// Whether the rule makes the caller's window the application window.
bool WindowRuleApplies(platform::HWND caller) noexcept;

class ApplicationWindowScope {
 public:
  enum Variant {
    kCallerWindow,        // the rule: the caller's window when it applies, else unchanged
    kCallerWindowOrNone,  // the same, but no application window afterwards when it did not apply
    kNoWindow,            // no application window at all for the request (the caller's is ignored)
  };

  ApplicationWindowScope(platform::HWND caller, Variant variant) noexcept;
  ~ApplicationWindowScope();
  ApplicationWindowScope(const ApplicationWindowScope&) = delete;
  ApplicationWindowScope& operator=(const ApplicationWindowScope&) = delete;

 private:
  platform::HWND remembered_;
};

}  // namespace pinpad
