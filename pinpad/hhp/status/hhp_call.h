#pragma once
// What the HHP driver functions do alike around their status window: the device checks, the
// library-wide initialised flag (which belongs to the configured device only), and the window of
// one call.
#include <QWidget>
#include <cstdint>
#include <functional>

#include "platform/window_handles.h"

namespace pinpad::hhp {

using InitFunction = std::function<int32_t(platform::HWND)>;

// The configured device's type (the "Pin Pad" setting); 0 when none is configured.
int32_t ConfiguredDeviceType();

// The checks before a family function's pad work: 5 when no device is configured, 6 when another
// device is, 7 when the library is not initialised and `init` (the family's Init with the
// caller's window) fails; 0 otherwise.
int32_t CheckConfiguredDevice(int32_t type, platform::HWND hHandle, const InitFunction& init);

// The outcome of the family's initialisation of `type`: the library-wide initialised flag is set
// (or cleared) only while `type` is the configured device, so a pad opened on a port for the
// set-up dialog or the image manager never passes for the configured one.
void MarkInitialized(int32_t type, bool initialized);
// At the family's close: the flag is cleared when it belongs to `type` (the device the library
// opened for it, or the configured device when the library does not know which it opened).
void ClearInitializedFor(int32_t type);

// The owner of a family window: the library's application window (the application object made
// first when the host has none); nullptr when there is no application window.
QWidget* FamilyWindowOwner();

// The window of one driver call: made owned by the application window and entered in `current`
// for the length of the call; its card and PIN data wiped and the window deleted, `current`
// cleared, when the call ends, also by an error.
template <class Window>
class CallWindow {
 public:
  explicit CallWindow(Window*& current)
      : current_(current), window_(new Window(FamilyWindowOwner())) {
    current_ = window_;
  }
  ~CallWindow() {
    current_ = nullptr;
    window_->WipeCallData();
    delete window_;
  }
  CallWindow(const CallWindow&) = delete;
  CallWindow& operator=(const CallWindow&) = delete;

  Window& operator*() const { return *window_; }
  Window* operator->() const { return window_; }

 private:
  Window*& current_;
  Window* window_;
};

}  // namespace pinpad::hhp
