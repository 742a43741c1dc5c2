// Blob readers over arbitrary bytes: the memory loader, then the stored blob read back through
// a C runtime stream.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "pinpad/penware/ink/ink_blob.h"
#include "pinpad/penware/ink/ink_geometry.h"

using namespace penware;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PwInkPtr ink(PwCreateInk(320, 240, 512, 512));
  // Clamped, because a plain cast would wrap: 65536 bytes would become length 0.
  const uint16_t length = static_cast<uint16_t>(size > 0xFFFF ? 0xFFFF : size);
  if (PwLoadInk(ink.get(), data, length)) {
    std::vector<uint8_t> blob(0xFFFF);
    const uint16_t n = PwStoreInkBlob(ink.get(), blob.data(), static_cast<uint16_t>(blob.size()));
    // Zero means the points did not fit into the 65535 bytes, which leaves nothing to read back.
    if (n) {
      PwInkPtr again(PwCreateInk(0, 0, 0, 0));
      PwLoadInk(again.get(), blob.data(), n);
    }
  }
  if (size > 0) {
    // Opened for reading only, so the const data is not written through the cast.
    std::FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (stream) {
      PwInkPtr fromStream(PwCreateInk(0, 0, 0, 0));
      PwReadInkBlobStream(fromStream.get(), stream);
      std::fclose(stream);
    }
  }
  // Packets carry 10-bit coordinates, and extents of 1024 match their range of 0 to 1023.
  PwInkPtr packets(PwCreateInk(1024, 1024, 0, 0));
  PwLoadInkPackets(packets.get(), data, static_cast<uint32_t>(size));
  return 0;
}
