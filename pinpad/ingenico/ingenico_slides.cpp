/*
 * Links the slide show and the slide-show manager to the pad's slide forms. The idle show runs on
 * its own thread, so its calls are posted to the status window's thread and waited for; the
 * manager's calls go straight to the pad and have to be made on that thread already. Both turn a
 * slot into a form number in the same way, and both do nothing when no pad object exists.
 */
#include "pinpad/ingenico/ingenico_slides.h"

#include <QMetaObject>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "pinpad/core/settings/device_settings.h"
#include "pinpad/ingenico/ingenico_driver.h"
#include "pinpad/ingenico/ingenico_protocol.h"
#include "pinpad/ingenico/ingenico_status_form.h"

namespace pinpad {
namespace {

// The form of slide slot n.
int32_t SlideForm(int32_t slot) { return kFormFirstSlide + slot - 1; }

// Shared by the waiting thread and the posted call, each holding a reference, so it outlives
// whichever ends first. The mutex guards all three flags; `started` and `abandoned` exclude each
// other.
struct Handoff {
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false;
  bool done = false;
  bool abandoned = false;
};

}  // namespace

void OnControlsThread(const std::function<void()>& work, const std::atomic<bool>* stop) {
  QObject* window = frmOPOSStatus;
  if (!window) return;
  if (window->thread() == QThread::currentThread()) {
    work();
    return;
  }
  auto handoff = std::make_shared<Handoff>();
  // Dropped by Qt when the window goes before it runs.
  QMetaObject::invokeMethod(
      window,
      [handoff, work] {
        {
          std::lock_guard lock(handoff->mutex);
          if (handoff->abandoned) return;
          handoff->started = true;
        }
        work();
        std::lock_guard lock(handoff->mutex);
        handoff->done = true;
        handoff->changed.notify_all();
      },
      Qt::QueuedConnection);
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kControlsThreadWaitMs);
  std::unique_lock lock(handoff->mutex);
  while (!handoff->done) {
    // A stop ends the wait only while the work has not begun; once it has, only its end or the
    // time limit does. Work not begun is marked abandoned under the lock, so a later delivery
    // skips it.
    if ((stop && *stop && !handoff->started) || std::chrono::steady_clock::now() >= until) {
      handoff->abandoned = !handoff->started;
      return;
    }
    // Setting `stop` wakes nobody, so the wait is cut into 10 ms pieces to look at it.
    handoff->changed.wait_for(lock, std::chrono::milliseconds(10));
  }
}

SlideDevice IngenicoSlideDevice(int32_t type) {
  return {.IsStored = [type](int32_t n,
                             const std::atomic<bool>&) { return ReadUseSlideShowForm(type, n); },
          .Show =
              [](int32_t n, const std::atomic<bool>& stop) {
                OnControlsThread(
                    [n] {
                      // Slot 3 is form 6 + 3 - 1 = 8. The pad is looked up when the work runs, as
                      // it may have been closed since the request.
                      if (CurrentOPOSPad) CurrentOPOSPad->ShowForm(SlideForm(n));
                    },
                    &stop);
              },
          .ReturnToLogo =
              [] {
                // No stop flag is passed: the logo is wanted after a stop, and a set flag would
                // drop the request.
                OnControlsThread(
                    [] {
                      if (CurrentOPOSPad) CurrentOPOSPad->ShowLogo();
                    },
                    nullptr);
              }};
}

SlideImageDevice IngenicoSlideImageDevice() {
  return {.storage = SlideStorage::Slots,
          .Open = [](platform::HWND window, int32_t) { return OPOS_TestInit(window); },
          .Close = [] { OPOS_Close(0); },
          .DisplayImage =
              [](int32_t n) {
                if (CurrentOPOSPad) CurrentOPOSPad->ShowForm(SlideForm(n));
              },
          .ShowLogo =
              [] {
                if (CurrentOPOSPad) CurrentOPOSPad->ShowLogo();
              }};
}

}  // namespace pinpad
