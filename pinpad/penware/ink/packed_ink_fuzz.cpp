// The packed ink stream decoder over arbitrary bytes, and the encoder over what it decoded.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pinpad/penware/ink/packed_ink.h"

using namespace penware;

// Loads the bytes, stores a successful load and loads the result again, then feeds the input byte
// by byte to the bare decoder. The second pass also sees bytes past 65535, where the loader's
// length is cut.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PwInkPtr ink(PwCreateInk(320, 240, 512, 512));
  const uint16_t length = static_cast<uint16_t>(size > 0xFFFF ? 0xFFFF : size);
  if (PwLoadPackedInk(ink.get(), data, length)) {
    std::vector<uint8_t> stream(0xFFFF);
    const uint16_t n =
        PwStorePackedInk(ink.get(), stream.data(), static_cast<uint16_t>(stream.size()));
    PwInkPtr again(PwCreateInk(320, 240, 512, 512));
    PwLoadPackedInk(again.get(), stream.data(), n);
  }
  // The load may have left the decoder partway through a stream.
  PwResetPackedDecoder();
  for (size_t i = 0; i < size; ++i) {
    PwPackedPoint points[2];
    int count = 0;
    uint8_t kind = 0;
    PwDecodePackedByte(data[i], points, &count, &kind);
  }
  return 0;
}
