// Pen bytes as a pad may send them: the assembler yields only checked packets with coordinates
// in range, and the signature data built from them is always a blob the ink code takes.
#include <cstdlib>
#include <vector>

#include "pinpad/penware/ink/ink_blob.h"
#include "pinpad/penware/protocol/pen_packets.h"

using namespace penware;

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PenPacketAssembler assembler;
  for (size_t i = 0; i < size; ++i) {
    PenSample s;
    if (assembler.Feed(data[i], true, s) == PenPacketAssembler::Result::Packet)
      check(s.x >= 0 && s.x <= 4092 && s.y >= 0 && s.y <= 4092 && (s.status & 0xC0) == 0x80);
    check(assembler.pending() < kPenPacketSize);
  }
  const size_t capacity = size ? data[0] * 16u + 20 : 20;
  std::vector<uint8_t> blob(kBlobHeaderSize + capacity);
  const size_t n = PacketsToPoints({data, size}, {blob.data() + kBlobHeaderSize, capacity});
  check(n % 4 == 0 && n < capacity);
  const uint8_t header[kBlobHeaderSize] = {
      'M',  'P', 16,   0, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), 2, 0, 0, 4, 0, 4,
      0x03, 1,   0x1F, 3};
  std::copy(header, header + kBlobHeaderSize, blob.begin());
  PwInkPtr ink(PwCreateInk(320, 240, 512, 512));
  check(PwLoadInk(ink.get(), blob.data(), static_cast<uint16_t>(kBlobHeaderSize + n)) == 1);
  return 0;
}
