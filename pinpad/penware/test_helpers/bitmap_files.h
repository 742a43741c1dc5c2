#pragma once
// 1-bit bitmap files as the tests need them.
#include <cstdint>
#include <vector>

namespace penware::test_support {

inline void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v);
  put16(b, v >> 16);
}

// A 1-bit file with the 12- or 40-byte header; the first byte of file row r (bottom row first)
// is r, the other bytes of a row are 0x0F, the padding 0xEE.
inline std::vector<uint8_t> bmpFile(int32_t width, int32_t height, int header, bool color0White,
                                    uint16_t bpp = 1) {
  using Bytes = std::vector<uint8_t>;
  const uint32_t rowBytes = (static_cast<uint32_t>(width) + 7) / 8;
  const uint32_t stride = (rowBytes + 3) / 4 * 4;
  const uint32_t palette = header == 12 ? 6 : 8;
  const uint32_t offset = 14 + header + palette;
  Bytes b = {'B', 'M'};
  put32(b, offset + stride * static_cast<uint32_t>(height));
  put32(b, 0);
  put32(b, offset);
  put32(b, header);
  if (header == 12) {
    put16(b, width);
    put16(b, height);
    put16(b, 1);
    put16(b, bpp);
    const uint8_t c0 = color0White ? 0xFF : 0;
    b.insert(b.end(), {c0, c0, c0, static_cast<uint8_t>(~c0), static_cast<uint8_t>(~c0),
                       static_cast<uint8_t>(~c0)});
  } else {
    put32(b, width);
    put32(b, height);
    put16(b, 1);
    put16(b, bpp);
    for (int i = 0; i < 6; ++i) put32(b, 0);
    const uint8_t c0 = color0White ? 0xFF : 0;
    b.insert(b.end(), {c0, c0, c0, 0, static_cast<uint8_t>(~c0), static_cast<uint8_t>(~c0),
                       static_cast<uint8_t>(~c0), 0});
  }
  for (int32_t r = 0; r < height; ++r)
    for (uint32_t i = 0; i < stride; ++i)
      b.push_back(i == 0 ? static_cast<uint8_t>(r) : i < rowBytes ? 0x0F : 0xEE);
  return b;
}

}  // namespace penware::test_support
