#pragma once
// What the slide-show image manager asks of a pad that keeps its slides itself: the numbered
// images in the memory of the HHP 3100 (2), TT8810 (4), TT8500 (6) and TT8501 (7), and the slide
// forms of the Ingenico 6780 (8) and 6550 (9), whose slots are switched on in the settings.
// Each family registers its part for its types. Until it has, opening answers 1 ("Function not
// supported by device") and everything else does nothing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/window_handles.h"

namespace pinpad {

struct SlideImageDevice {
  // Opens the pad for the manager, owned by its window: 2 and 4 on the given COM port, 6 and 7
  // their script server unless it is open already, 8 and 9 the test opening of the pad (asked
  // again before each logo and each single slide; a pad already open stays as it is). 0, or
  // the result code of the failure.
  std::function<int32_t(platform::HWND window, int32_t comPort)> Open;
  // Closes whatever Open opened (called once, when the manager closes, after a successful or
  // failed Open).
  std::function<void()> Close;
  // Whether image n is stored (2, 4, 6, 7); a pad that does not answer says no.
  std::function<bool(int32_t n)> ImageStored;
  // The pad's free image memory in KB (2, 4); nothing when the pad does not answer.
  std::function<std::optional<int32_t>()> FreeMemoryKB;
  // Stores the picture file as image n (2, 4, 6, 7; 6 and 7 mark it as a slide too).
  std::function<bool(int32_t n, const std::string& file)> StoreImage;
  // Deletes image n (2, 4, 6, 7). For 6 and 7 the blank picture the pad shows in its place is
  // "Blank.jpg" in the user's temporary folder, saved there by the manager just before.
  std::function<bool(int32_t n)> DeleteImage;
  // Shows image n, or for 8 and 9 the slide form of slot n, on the pad; failures are ignored.
  std::function<void(int32_t n)> DisplayImage;
  // Puts the pad on its logo before a test show.
  std::function<void()> ShowLogo;
};

// Registers (or, with an empty part, removes) a device type's part.
void RegisterSlideImageDevice(int32_t type, SlideImageDevice device);
// The registered part of a type; an empty part when none is.
SlideImageDevice SlideImageDeviceOf(int32_t type);

}  // namespace pinpad
