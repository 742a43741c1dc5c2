/*
 * Wraps the PenWare image commands in two sets of callbacks, one for the idle slide show and one
 * for the image manager, built on the same lookup and drawing helpers. Only the manager's set
 * opens and closes the pad; the slide show's set needs a connection that is already up.
 */
#include "pinpad/hhp/hhp3100/hhp3100_slides.h"

#include <optional>

#include "pinpad/hhp/hhp3100/hhp3100_driver.h"
#include "pinpad/penware/display/pw_display.h"

namespace pinpad::hhp {
namespace {

using namespace penware;

// A failed query reads as "not stored", the same as a pad that answers that the image is missing.
bool ImageStored(int32_t n) {
  uint8_t exists = 0;
  return PwImageExists(static_cast<uint16_t>(n), &exists) && exists != 0;
}

void ShowImage(int32_t n) {
  PwClearDisplay();
  PwDisplayImage(static_cast<uint16_t>(n), 0, 0);
}

}  // namespace

SlideDevice HHP3100SlideDevice() {
  return {.IsStored = [](int32_t n, const std::atomic<bool>&) { return ImageStored(n); },
          .Show = [](int32_t n, const std::atomic<bool>&) { ShowImage(n); },
          .ReturnToLogo = [] { PwShowIdleScreen(); }};
}

SlideImageDevice HHP3100SlideImages() {
  return {.storage = SlideStorage::PadImages,
          .picture = {.width = 320, .height = 240, .monochrome = true, .format = "bmp"},
          .fileFilter = "Bitmaps|*.bmp",
          .Open = [](platform::HWND window,
                     int32_t comPort) { return HHP3100_InitOnPort(window, comPort); },
          .Close = [] { HHP3100_Close(0); },
          .ImageStored = ImageStored,
          .FreeMemoryKB = []() -> std::optional<int32_t> {
            uint16_t free = 0;
            // No value means the pad did not answer, which keeps it apart from a pad with 0 KB
            // left.
            if (!PwGetFreeMemory(&free)) return std::nullopt;
            return free;
          },
          .StoreImage =
              [](int32_t n, const std::string& file) {
                return PwStoreImageFile(static_cast<uint16_t>(n), file) != 0;
              },
          .DeleteImage = [](int32_t n) { return PwDeleteImage(static_cast<uint16_t>(n)) != 0; },
          .DisplayImage = ShowImage,
          .ShowLogo = [] { PwShowIdleScreen(); }};
}

}  // namespace pinpad::hhp
