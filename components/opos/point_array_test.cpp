#include "components/opos/point_array.h"

#include <gtest/gtest.h>

namespace opos {
namespace {

std::string Words(std::initializer_list<uint16_t> words) {
  std::string bytes;
  for (uint16_t w : words) {
    bytes.push_back(static_cast<char>(w & 0xFF));
    bytes.push_back(static_cast<char>(w >> 8));
  }
  return bytes;
}

TEST(PointArray, NibbleTextCarriesEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string text = NibbleEncode(all);
  EXPECT_EQ(text.substr(0, 6), "000102");
  EXPECT_EQ(text.substr(text.size() - 2), "??");
  EXPECT_EQ(NibbleDecode(text), all);
  for (std::string_view bad : {"0", "0@", "/0", " ", "0a"})
    EXPECT_EQ(NibbleDecode(bad), std::nullopt) << bad;
}

TEST(PointArray, StrokesEndAtTheMarker) {
  const std::pair<std::string, std::vector<SignatureStroke>> cases[] = {
      {Words({1, 2, 3, 4, 0xFFFF, 0xFFFF, 5, 6}), {{{1, 2}, {3, 4}}, {{5, 6}}}},
      {Words({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}), {}},
      {Words({7, 8}) + "\x01\x02\x03", {{{7, 8}}}},
      {Words({0xFFFF, 9}), {{{0xFFFF, 9}}}},
      {"", {}},
  };
  for (const auto& [bytes, strokes] : cases) EXPECT_EQ(DecodePoints(bytes), strokes);
  EXPECT_EQ(DecodePoints(std::string(kMaxPointBytes + 1, '\0')), std::nullopt);
}

}  // namespace
}  // namespace opos
