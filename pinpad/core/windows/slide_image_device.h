#pragma once
// What the slide-show image manager asks of a pad: how the pad keeps its slides, what picture
// it takes, and the pad's own operations for slides it keeps itself. Each family registers its
// part for its types. Until it has, the manager shows no slides, opening answers 1 ("Function
// not supported by device") and everything else does nothing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "pinpad/core/windows/slide_picture.h"
#include "platform/window_handles.h"

namespace pinpad {

// How a pad keeps its slides: what the manager's list shows and what its buttons do.
enum class SlideStorage {
  None,
  // Numbered images 0 to 10 in the pad's memory: the operations below (Open at the manager's
  // start, then ImageStored, FreeMemoryKB, StoreImage, DeleteImage, DisplayImage).
  PadImages,
  // Five slide slots of the pad's forms, switched on in the settings ("UseSlideShowForm" +
  // slot); the pad is opened (Open) before a slot is shown (DisplayImage) and before a test show.
  Slots,
  // "Slide<n>.jpg" files in the device's picture folder (slide_files.h), sent to the pad with the
  // forms; one is shown by sending it as "Temp.jpg" and showing that on the device object.
  Files,
};

struct SlideImageDevice {
  SlideStorage storage = SlideStorage::None;
  // What a picture added as a slide must be (slide_picture.h), and the open dialog's filter.
  SlidePictureRule picture = {};
  std::string fileFilter = "Bitmaps|*.bmp";
  // PadImages through a script server: the manager shows no free memory, says only "Unable to
  // initialize device" when it cannot open the pad, stores a blank picture ("Blank.jpg" in the
  // user's temporary folder) before a delete, and names free memory when a store fails.
  bool scriptServer = false;

  // Opens the pad for the manager, owned by its window, on the given COM port (or the family's
  // own connection; a pad already open stays as it is). 0, or the result code of the failure.
  std::function<int32_t(platform::HWND window, int32_t comPort)> Open = {};
  // Closes whatever Open opened (called once, when the manager closes, after a successful or
  // failed Open).
  std::function<void()> Close = {};
  // Whether image n is stored; a pad that does not answer says no.
  std::function<bool(int32_t n)> ImageStored = {};
  // The pad's free image memory in KB; nothing when the pad does not answer.
  std::function<std::optional<int32_t>()> FreeMemoryKB = {};
  // Stores the picture file as image n (and marks it as a slide where the pad needs that).
  std::function<bool(int32_t n, const std::string& file)> StoreImage = {};
  // Deletes image n.
  std::function<bool(int32_t n)> DeleteImage = {};
  // Shows image n, or the slide form of slot n, on the pad; failures are ignored.
  std::function<void(int32_t n)> DisplayImage = {};
  // Puts the pad on its logo before a test show.
  std::function<void()> ShowLogo = {};
};

// Registers (or, with SlideStorage::None, removes) a device type's part.
void RegisterSlideImageDevice(int32_t type, SlideImageDevice device);
// The registered part of a type; an empty part when none is.
SlideImageDevice SlideImageDeviceOf(int32_t type);

}  // namespace pinpad
