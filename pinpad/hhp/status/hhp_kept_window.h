#pragma once
// The window of the TT pads' driver calls: made by the first call that needs it, owned by the
// library (no parent: the caller's window of one call may be gone by the next) and kept between
// calls (with what it holds: the pad library, the
// IgnoreErrorTracks flag), freed only by the family's close. The card and PIN data of a call
// are wiped when the call ends, also by an error.
#include <string_view>

#include "pinpad/hhp/status/hhp_call.h"

namespace pinpad::hhp {

// What frees the kept windows and what they hold when the library unloads or the process exits
// (the library may stay loaded to the process's end, and then its statics go with everyone
// else's, in reverse order of making). It is armed (core/device/library_release.h) when the first
// kept window is made, after the window system's own statics, so it runs before their
// destructors at exit; and again, once per `what`, when an outside library whose objects a kept
// window holds has been loaded (a script server), so that it runs before that library's statics
// go too.
void SetKeptWindowsRelease(void (*release)());
void ArmKeptWindowsRelease(std::string_view what = "windows");

template <class Window>
class KeptWindowCall {
 public:
  // Makes the window when `current` holds none.
  explicit KeptWindowCall(Window*& current) : current_(current) {
    if (current_) return;
    FamilyWindowOwner();  // the application object exists
    ArmKeptWindowsRelease();
    current_ = new Window(nullptr);
  }
  ~KeptWindowCall() {
    if (current_) current_->WipeCallData();
  }
  KeptWindowCall(const KeptWindowCall&) = delete;
  KeptWindowCall& operator=(const KeptWindowCall&) = delete;

  Window& operator*() const { return *current_; }
  Window* operator->() const { return current_; }

 private:
  Window*& current_;
};

// Frees the kept window (the family's close); nothing when there is none.
template <class Window>
void FreeKeptWindow(Window*& current) {
  Window* w = current;
  current = nullptr;
  if (!w) return;
  w->WipeCallData();
  delete w;
}

}  // namespace pinpad::hhp
