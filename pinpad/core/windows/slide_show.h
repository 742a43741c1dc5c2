#pragma once
// The pad's idle slide show, as the exports use it: each export that uses the pad stops the show
// first and starts it again when it is done. The show itself (its thread and the per-device
// slides) registers its entries here; until it does, starting and stopping do nothing.
#include <cstdint>
#include <functional>

namespace pinpad {

struct SlideShowEntries {
  // Device type, start delay and pause in seconds (-1: both from the device's settings).
  std::function<void(int32_t type, int32_t startDelay, int32_t pause)> Start = {};
  // Stops the show (waiting a bounded time for its thread); returnToLogo puts the pad back to
  // its logo screen.
  std::function<void(int32_t type, bool returnToLogo)> Stop = {};
  // A slide show object, and possibly its thread, exists.
  std::function<bool()> IsRunning = {};
  // A show's thread is showing slides (a show without a thread, for a device that has no
  // slides or while an earlier thread is still leaving, shows nothing).
  std::function<bool()> IsShowing = {};
};

void RegisterSlideShow(SlideShowEntries entries);

void StartSlideShow(int32_t type, int32_t startDelay, int32_t pause);
void StopSlideShow(int32_t type, bool returnToLogo);
bool IsSlideShowRunning();
bool IsSlideShowShowing();

}  // namespace pinpad
