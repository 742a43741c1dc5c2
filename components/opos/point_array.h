#pragma once
// Signature points as the form control hands them over: each point two 16-bit little-endian
// words, x then y; the pair 0xFFFF, 0xFFFF ends a stroke. With nibble conversion every byte
// travels as two characters, its high and its low nibble each added to '0' ('0' to '?').
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opos {

struct SignaturePoint {
  uint16_t x = 0;
  uint16_t y = 0;
  friend bool operator==(const SignaturePoint&, const SignaturePoint&) = default;
};
using SignatureStroke = std::vector<SignaturePoint>;

// Point data larger than this (in bytes, before conversion) is refused.
inline constexpr size_t kMaxPointBytes = 1u << 20;

std::string NibbleEncode(std::string_view bytes);
// Nothing for text of odd length, a character outside '0' to '?', or more than kMaxPointBytes.
std::optional<std::string> NibbleDecode(std::string_view text);

// The strokes of point data: a stroke end closes the stroke (an empty one is dropped), points
// after the last end form a last stroke, and 1 to 3 bytes left over at the end are ignored.
// Nothing for more than kMaxPointBytes.
std::optional<std::vector<SignatureStroke>> DecodePoints(std::string_view bytes);

}  // namespace opos
