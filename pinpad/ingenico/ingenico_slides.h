#pragma once
// The slides of the Ingenico 6780 and 6550: five slide forms on the pad (forms 6 to 10), each
// switched on in the settings ("UseSlideShowForm" + slot). The idle slide show shows them from its
// own thread, but the controls belong to the thread that made them: a slide is shown by asking
// that thread, which does it while it processes its events, and a stop ends the asking.
#include <atomic>
#include <cstdint>
#include <functional>

#include "pinpad/core/windows/idle_slide_show.h"
#include "pinpad/core/windows/slide_image_device.h"

namespace pinpad {

// Runs `work` on the thread of the family's window: at once when called there; else posted to
// it and waited for until it ran, `stop` is set or kControlsThreadWaitMs passed (then it does not
// run at all). Nothing without a window.
inline constexpr uint32_t kControlsThreadWaitMs = 5000;
void OnControlsThread(const std::function<void()>& work, const std::atomic<bool>* stop);

SlideDevice IngenicoSlideDevice(int32_t type);
SlideImageDevice IngenicoSlideImageDevice();

}  // namespace pinpad
