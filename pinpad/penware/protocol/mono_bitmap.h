#pragma once
// 1-bit BMP files (12- or 40-byte information header) read into the packed form the pads take:
// rows top first, ceil(width / 8) bytes a row, the leftmost pixel in the most significant bit.
// The bits are inverted when palette colour 0 is not black, so that a 0 bit is the black
// palette colour of a black-and-white file.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace penware {

struct MonoImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rows;
  size_t rowBytes() const { return (static_cast<size_t>(width) + 7) / 8; }
};

// The largest bitmap file read (far above any pad display).
inline constexpr uint64_t kMaxMonoBitmapFile = 4u << 20;

// Nothing for a file that is not "BM", has another header size, more than 1 bit per pixel, a
// width or height that is not positive, or pixel rows beyond its end.
std::optional<MonoImage> ParseMonoBitmap(std::span<const uint8_t> file);
// Reads the file at a Windows path (a regular file of at most kMaxMonoBitmapFile bytes).
std::optional<MonoImage> LoadMonoBitmapFile(std::string_view path);

}  // namespace penware
