/*
 * Turns a 1-bit BMP into packed rows. LoadMonoBitmapFile reads the file under a size limit and
 * hands the bytes to ParseMonoBitmap, which checks the headers, then the extent of the pixel rows,
 * and only then copies the rows in reverse order. Both return nothing on failure, so a caller
 * can't tell an unreadable file from a refused one.
 */
#include "pinpad/penware/protocol/mono_bitmap.h"

#include <cstring>

#include "platform/files.h"

namespace penware {

namespace {
uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

std::optional<MonoImage> ParseMonoBitmap(std::span<const uint8_t> file) {
  const uint8_t* f = file.data();
  if (file.size() < 18 || f[0] != 'B' || f[1] != 'M') return std::nullopt;
  const uint32_t dataOffset = get32(f + 10);
  const uint32_t headerSize = get32(f + 14);
  int64_t width = 0, height = 0;
  uint16_t bitsPerPixel = 0;
  bool invert = false;
  if (headerSize == 12) {
    // The two palette colours take 3 bytes each here and 4 each after the 40-byte header; the file
    // must hold them before colour 0 is read.
    if (file.size() < 14 + 12 + 6) return std::nullopt;
    width = get16(f + 18);
    height = get16(f + 20);
    bitsPerPixel = get16(f + 24);
    invert = f[26] != 0;  // blue of colour 0
  } else if (headerSize == 40) {
    if (file.size() < 14 + 40 + 8) return std::nullopt;
    width = static_cast<int32_t>(get32(f + 18));
    // Read as signed, so the negative height of a top-down BMP is refused below.
    height = static_cast<int32_t>(get32(f + 22));
    bitsPerPixel = get16(f + 28);
    invert = f[54] != 0 || f[55] != 0 || f[56] != 0;
  } else {
    return std::nullopt;
  }
  if (bitsPerPixel != 1 || width <= 0 || height <= 0) return std::nullopt;
  const uint64_t rowBytes = (static_cast<uint64_t>(width) + 7) / 8;
  // File rows are padded to a multiple of 4 bytes: 241 pixels need 31 and take 32. Width and
  // height are below 2^31, so stride times height fits in 64 bits.
  const uint64_t stride = (rowBytes + 3) / 4 * 4;
  // The rows must all lie in the file; only then is anything allocated for them.
  if (dataOffset > file.size() || stride * static_cast<uint64_t>(height) > file.size() - dataOffset)
    return std::nullopt;
  MonoImage image;
  image.width = static_cast<int32_t>(width);
  image.height = static_cast<int32_t>(height);
  image.rows.resize(rowBytes * static_cast<uint64_t>(height));
  for (int64_t fileRow = 0; fileRow < height; ++fileRow) {
    const uint8_t* src = f + dataOffset + fileRow * stride;
    // File row 0 is the bottom row; of three rows it becomes row 2.
    uint8_t* dst = image.rows.data() + (height - 1 - fileRow) * rowBytes;
    std::memcpy(dst, src, rowBytes);
  }
  if (invert)
    for (uint8_t& b : image.rows) b = static_cast<uint8_t>(~b);
  return image;
}

std::optional<MonoImage> LoadMonoBitmapFile(std::string_view path) {
  auto bytes = platform::readFileBytes(path, {.maxBytes = kMaxMonoBitmapFile});
  if (!bytes) return std::nullopt;
  return ParseMonoBitmap({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()});
}

}  // namespace penware
