/*
 * Every function looks up the held library afresh and, when there is none or it is busy, returns
 * at once without a pad call.
 */
#include "pinpad/hhp/tt8810/tt8810_slides.h"

#include "components/padcom8800/pad_library.h"

namespace pinpad::tt8810 {
namespace {

using padcom::Pad8800Table;

// The library someone holds, unless its thread is still inside a call the show would wait for.
std::shared_ptr<padcom::PadLibrary> FreePadLibrary() {
  auto pad = padcom::HeldPadLibrary(0);
  return pad && !pad->Busy() ? pad : nullptr;
}

}  // namespace

SlideDevice TT8810SlideDevice() {
  // The stop flags go unused, since a busy library is skipped rather than waited for.
  return {
      .IsStored =
          [](int32_t n, const std::atomic<bool>&) {
            // The local pointer keeps the library alive for the call, even if its holder lets go
            // meanwhile. An image counts as stored only when the call got through and found is not
            // zero.
            auto pad = FreePadLibrary();
            uint8_t found = 0;
            return pad &&
                   pad->Call(&Pad8800Table::pad8800MemFind, static_cast<int16_t>(n), &found) &&
                   found;
          },
      .Show =
          [](int32_t n, const std::atomic<bool>&) {
            if (auto pad = FreePadLibrary()) {
              pad->Call(&Pad8800Table::pad8800Clear);
              pad->Call(&Pad8800Table::pad8800DisplayObject, static_cast<int16_t>(n), int16_t{0},
                        int16_t{0});
            }
          },
      .ReturnToLogo =
          [] {
            if (auto pad = FreePadLibrary()) pad->Call(&Pad8800Table::pad8800PutLogo);
          },
  };
}

}  // namespace pinpad::tt8810
