/*
 * Checks the nibble conversion in both directions and the splitting into strokes, with inputs on
 * either side of each limit.
 */
#include "components/opos/point_array.h"

#include <gtest/gtest.h>

#include "components/opos/opos_test_fixture.h"

namespace opos {
namespace {

using opos_test::PointWords;

TEST(PointArray, NibbleTextCarriesEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string text = NibbleEncode(all);
  EXPECT_EQ(text.substr(0, 6), "000102");
  // The last byte, 0xFF, has two nibbles of 15.
  EXPECT_EQ(text.substr(text.size() - 2), "??");
  EXPECT_EQ(NibbleDecode(text), all);
  // '@' is one past '?' and '/' one before '0'; "0" and the blank fail on their odd length.
  for (std::string_view bad : {"0", "0@", "/0", " ", "0a"})
    EXPECT_EQ(NibbleDecode(bad), std::nullopt) << bad;
}

TEST(PointArray, StrokesEndAtTheMarker) {
  // In order: an open last stroke, markers without points, three leftover bytes, half a marker and
  // no data.
  const std::pair<std::string, std::vector<SignatureStroke>> cases[] = {
      {PointWords({1, 2, 3, 4, 0xFFFF, 0xFFFF, 5, 6}), {{{1, 2}, {3, 4}}, {{5, 6}}}},
      {PointWords({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}), {}},
      {PointWords({7, 8}) + "\x01\x02\x03", {{{7, 8}}}},
      {PointWords({0xFFFF, 9}), {{{0xFFFF, 9}}}},
      {"", {}},
  };
  for (const auto& [bytes, strokes] : cases) EXPECT_EQ(DecodePoints(bytes), strokes);
  EXPECT_EQ(DecodePoints(std::string(kMaxPointBytes + 1, '\0')), std::nullopt);
}

}  // namespace
}  // namespace opos
