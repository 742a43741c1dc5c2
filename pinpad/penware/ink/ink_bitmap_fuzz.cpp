// The bitmap path of a captured signature over arbitrary bytes: the first four bytes choose the
// render settings, the rest is a blob that is loaded, cropped, smoothed, rendered and written as
// a bitmap in memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "pinpad/penware/ink/ink_bitmap.h"
#include "pinpad/penware/ink/ink_blob.h"
#include "pinpad/penware/ink/ink_geometry.h"

using namespace penware;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  auto setting = [](uint8_t b) { return static_cast<int32_t>(static_cast<int8_t>(b)) * 8; };
  PwSetRenderSettings(setting(data[0]), setting(data[1]), setting(data[2]), setting(data[3]));
  data += 4;
  size -= 4;
  PwInkPtr ink(PwCreateInk(320, 240, 512, 512));
  const uint16_t length = static_cast<uint16_t>(size > 0xFFFF ? 0xFFFF : size);
  if (PwLoadInk(ink.get(), data, length)) {
    PwCropInk(ink.get());
    PwSmoothInk(ink.get());
    uint8_t* block = nullptr;
    if (PwStoreInkBitmap(ink.get(), &block, 0)) std::free(block);
    PwFreeRaster(PwRenderInkFit(ink.get()));
  }
  PwSetRenderSettings(0, 0, 0, 0);
  return 0;
}
