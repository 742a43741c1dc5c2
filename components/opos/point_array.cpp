/*
 * Turns nibble text into bytes and bytes into strokes, each step refusing oversized input before
 * it allocates. The steps are separate, so raw point data can go straight to DecodePoints.
 */
#include "components/opos/point_array.h"

namespace opos {
namespace {

constexpr uint16_t kStrokeEnd = 0xFFFF;

uint16_t WordAt(std::string_view bytes, size_t at) {
  // Through uint8_t first, since a signed char of 0x80 or more would spread its sign over the
  // other byte. Bytes 0x34, 0x12 give 0x1234.
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                               (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

}  // namespace

std::string NibbleEncode(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    // The byte 0xAF becomes ":?", as '0' + 10 is ':' and '0' + 15 is '?'.
    text.push_back(static_cast<char>('0' + (b >> 4)));
    text.push_back(static_cast<char>('0' + (b & 0x0F)));
  }
  return text;
}

std::optional<std::string> NibbleDecode(std::string_view text) {
  if (text.size() % 2 != 0 || text.size() / 2 > kMaxPointBytes) return std::nullopt;
  std::string bytes;
  bytes.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = text[i] - '0', low = text[i + 1] - '0';
    if (high < 0 || high > 15 || low < 0 || low > 15) return std::nullopt;
    bytes.push_back(static_cast<char>((high << 4) | low));
  }
  return bytes;
}

std::optional<std::vector<SignatureStroke>> DecodePoints(std::string_view bytes) {
  if (bytes.size() > kMaxPointBytes) return std::nullopt;
  std::vector<SignatureStroke> strokes;
  SignatureStroke stroke;
  for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
    const SignaturePoint p{WordAt(bytes, at), WordAt(bytes, at + 2)};
    // Both words must match: 0xFFFF, 9 is an ordinary point.
    if (p.x == kStrokeEnd && p.y == kStrokeEnd) {
      if (!stroke.empty()) strokes.push_back(std::move(stroke));
      // A moved-from vector has no promised content, so it is emptied before reuse.
      stroke.clear();
    } else {
      stroke.push_back(p);
    }
  }
  if (!stroke.empty()) strokes.push_back(std::move(stroke));
  return strokes;
}

}  // namespace opos
