#pragma once
// Units and colours of the report model: positions in twips (1440 per inch), colours laid out
// 0x00BBGGRR as Windows stores them.
#include <cstdint>

#include <QColor>

namespace report {

using Twips = int32_t;
using Color = uint32_t;

constexpr Twips kTwipsPerInch = 1440;
constexpr Twips kTwipsPerPoint = 20;

constexpr Color kBlack = 0x000000;
constexpr Color kWhite = 0xFFFFFF;

constexpr Color rgb(int r, int g, int b) {
  return static_cast<Color>(r & 0xFF) | (static_cast<Color>(g & 0xFF) << 8) |
         (static_cast<Color>(b & 0xFF) << 16);
}

inline QColor toQColor(Color c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// A box in twips: left, top, width, height.
struct Rect {
  Twips x = 0;
  Twips y = 0;
  Twips w = 0;
  Twips h = 0;
  bool operator==(const Rect&) const = default;
};

}  // namespace report
