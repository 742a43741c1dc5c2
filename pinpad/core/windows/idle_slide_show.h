#pragma once
// The pad's idle slide show: one background thread at most, showing the slides stored on the
// pad one after another, after a start delay and with a pause per slide from the device's
// settings. Each device type that has slides registers how to ask for, show and leave them
// (SlideDevice); every other type gets a disabled show that never starts a thread, and type 1
// is left out altogether.
//
// The thread is stopped cooperatively, never killed: the stopper sets the stop flag, which
// also interrupts the device call under way (its entries receive the flag), and waits at most
// kSlideShowStopBound for the thread. A thread still inside a device call then is left to end
// by itself; the library counts as busy (IsSlideShowRunning) until it has, and no new show
// starts before it. The thread calls no export: a device that is not open shows nothing.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

#include "pinpad/core/windows/slide_show.h"

namespace pinpad {

inline constexpr std::chrono::milliseconds kSlideShowStopBound{3000};

// A device type's part in the show, registered by its family. The calls run on the show's
// thread; stop becomes true when the show is being stopped, and a call that waits on the pad
// returns early then.
struct SlideDevice {
  // Whether slide n is stored; a pad that does not answer says no. Empty: always yes (the
  // device picks its own next slide).
  std::function<bool(int32_t n, const std::atomic<bool>& stop)> IsStored;
  // Shows slide n; its result is ignored.
  std::function<void(int32_t n, const std::atomic<bool>& stop)> Show;
  // Puts the pad back to its logo screen (on the stopper's thread, after the show's thread).
  std::function<void()> ReturnToLogo;
};

void RegisterSlideDevice(int32_t type, SlideDevice device);

// The wait of the start delay and of each pause: ms milliseconds, or less once stop is set.
// Tests put a recorder here; the default sleeps in 50-ms steps.
using SlideShowWait = std::function<void(int32_t ms, const std::atomic<bool>& stop)>;
void SetSlideShowWait(SlideShowWait wait);  // empty: the default

// The part of the device classes that cycle their own slides: every slide is "stored", and
// showing one asks the library's device object, when one exists, for its NextSlide, handing it
// the stop flag so that a stop ends the call's sends and waits.
SlideDevice DeviceObjectSlideDevice();

// The show's entries for RegisterSlideShow (slide_show.h).
SlideShowEntries IdleSlideShowEntries();

// Moves n to the next stored slide from n (1 to 49 searched in a circle, 50 never shown; 0
// asked only first, after a failed search): the search of the show's thread. False, with n
// set to 0, when none is stored.
bool CheckNextSlide(int32_t& n, const std::function<bool(int32_t)>& isStored);

}  // namespace pinpad
