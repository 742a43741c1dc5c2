#pragma once
// Shared by the ink tests: points of an ink as a comparable list, and signature blobs as the
// pads deliver them.
#include <cmath>
#include <cstdint>
#include <vector>

#include "pinpad/penware/ink/ink.h"

namespace penware::test_support {

struct P {
  int32_t x, y;
  int connected;
  bool operator==(const P&) const = default;
};

inline std::vector<P> points(const PwInk* ink) {
  std::vector<P> out;
  for (uint32_t i = 0; i < PwGetInkPointCount(ink); ++i) {
    P p{};
    PwGetInkPoint(ink, i, &p.x, &p.y, &p.connected);
    out.push_back(p);
  }
  return out;
}

// An "MP" blob of type 2 with marker-form point data: `markersPerStart` markers before each
// stroke (a pad writes one for every pen-up packet it saw).
inline std::vector<uint8_t> signatureBlob(int markersPerStart = 1, uint16_t width = 1024,
                                          uint16_t height = 1024, uint16_t rx = 419,
                                          uint16_t ry = 799) {
  std::vector<uint8_t> data;
  auto word = [&data](uint32_t v) {
    data.push_back(static_cast<uint8_t>(v));
    data.push_back(static_cast<uint8_t>(v >> 8));
  };
  for (int stroke = 0; stroke < 3; ++stroke) {
    for (int m = 0; m < markersPerStart; ++m) {
      word(0x4000);
      word(0x4000);
    }
    for (int i = 0; i < 40; ++i) {
      const double t = i / 39.0;
      word(static_cast<uint32_t>(400 + stroke * 1000 + static_cast<int>(900 * t)));
      word(static_cast<uint32_t>(2000 + static_cast<int>(800 * std::sin(6.28 * t + stroke))));
    }
  }
  std::vector<uint8_t> blob = {'M', 'P', 16, 0};
  auto put = [&blob](uint32_t v) {
    blob.push_back(static_cast<uint8_t>(v));
    blob.push_back(static_cast<uint8_t>(v >> 8));
  };
  put(static_cast<uint32_t>(data.size()));
  blob.push_back(2);
  blob.push_back(0);
  put(width);
  put(height);
  put(rx);
  put(ry);
  blob.insert(blob.end(), data.begin(), data.end());
  return blob;
}

// What the HHP pads return for a signature: several pen-up markers before each stroke.
inline std::vector<uint8_t> capturedSignatureBlob() { return signatureBlob(3); }

}  // namespace penware::test_support
