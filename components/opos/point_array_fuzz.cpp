// Point data as the form control's PointArray carries it: nibble text decoded and read into
// strokes. Property: what decodes encodes back to the same text, and every stroke read keeps
// its points below the stroke-end marker.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "components/opos/point_array.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> bytes = opos::NibbleDecode(text);
  if (bytes && opos::NibbleEncode(*bytes) != text) std::abort();
  // The text read as raw point data too.
  for (std::string_view input : {bytes ? std::string_view(*bytes) : std::string_view(), text}) {
    const auto strokes = opos::DecodePoints(input);
    if (!strokes) continue;
    for (const opos::SignatureStroke& stroke : *strokes) {
      if (stroke.empty()) std::abort();
      for (const opos::SignaturePoint& p : stroke)
        if (p.x == 0xFFFF && p.y == 0xFFFF) std::abort();
    }
  }
  return 0;
}
