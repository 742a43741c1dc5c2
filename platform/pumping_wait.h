#pragma once
// Waiting for a condition that another thread (a port's reader, a worker) makes true, the way the
// device links wait for a pad: check, let the UI breathe, sleep a step, check again.
#include <cstdint>
#include <functional>

namespace platform {

// Waits until `done` holds or `timeoutMs` of tickCount() have passed since the call; true when
// `done` held. `done` is checked first, before any pause, and once more after every step, so a
// condition met just before the limit is still seen. Every step processes the pending Qt events
// when called on the application's UI thread (so windows and their buttons stay live), and then
// sleeps `stepMs` of real time. On any other thread nothing is pumped. The limit is always finite;
// 0 checks once. Elapsed time is the unsigned tick difference, so a test that speeds the tick up
// (setTickScaleForTest) shortens every wait in the same proportion.
bool pumpingWait(const std::function<bool()>& done, uint32_t timeoutMs, uint32_t stepMs);

// True on the thread of the QCoreApplication (false when there is none).
bool onUiThread();

}  // namespace platform
