/*
 * Renders an ink to a one-bit raster and encodes that as a BMP file image, in one of three
 * layouts: one bit per pixel with the short or the long header, or four bits with the short
 * header. The file writers and PwStoreInkBitmap share renderBitmap, which picks the resolution,
 * draws, encodes and frees the raster. The complete image is built in memory before a file is
 * opened, so a rendering failure leaves an existing file alone. The selected format is shared
 * between threads and affects only PwSaveInkBitmap.
 */
#include "pinpad/penware/ink/ink_bitmap.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "pinpad/penware/ink/ink_file.h"

namespace penware {

namespace {

std::atomic<int> bitmapFormat{kBitmapCore};

// Entries 2 to 15 of the 16-colour file; 0 and 1 are the pen and the background.
constexpr Rgb kPalette16[16] = {
    {0, 0, 0},     {255, 255, 255}, {255, 0, 0},   {0, 255, 0}, {0, 0, 255}, {255, 255, 0},
    {0, 255, 255}, {255, 0, 255},   {0, 0, 0},     {128, 0, 0}, {0, 128, 0}, {128, 128, 128},
    {128, 0, 128}, {0, 128, 128},   {128, 128, 0}, {0, 0, 0},
};

Rgb colorOr(int32_t color, Rgb none) {
  // Must be tested before unpacking, because the bytes of -1 would otherwise read as white. An
  // ordinary value such as 0x0000FF unpacks to pure red.
  if (color == kNoColor) return none;
  return {static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8),
          static_cast<uint8_t>(color >> 16)};
}

// Appends values low byte first, as BMP requires, whatever the byte order of the machine. It keeps
// a reference, so the vector must outlive it.
class Bytes {
 public:
  explicit Bytes(std::vector<uint8_t>& out) : out_(out) {}
  void u8(uint32_t v) { out_.push_back(static_cast<uint8_t>(v)); }
  void u16(uint32_t v) {
    u8(v);
    u8(v >> 8);
  }
  void u32(uint32_t v) {
    u16(v);
    u16(v >> 16);
  }
  // BMP colour tables store blue first, the reverse of the Rgb order.
  void bgr(Rgb c) {
    u8(c.b);
    u8(c.g);
    u8(c.r);
  }

 private:
  std::vector<uint8_t>& out_;
};

// The render settings for one writer: 0 is the screen's resolution, -1 the ink's resolution x
// on both axes; and the pixels per inch the file records.
struct WriterSettings {
  PwRenderSettings render;
  int32_t pixelsPerInchX;
  int32_t pixelsPerInchY;
};

// Changes only its own copy of the render settings, so the substitutions do not leak into other
// drawing.
WriterSettings writerSettings(const PwInk* ink) {
  WriterSettings w{PwGetRenderSettings(), 0, 0};
  auto substitute = [ink](int32_t v) {
    if (v == 0) return -2;
    if (v == -1) return ink->resolutionX;
    return v;
  };
  w.render.resolutionX = substitute(w.render.resolutionX);
  w.render.resolutionY = substitute(w.render.resolutionY);
  // A value that is still zero or negative, such as the -2 put in for 0, is not a density, so the
  // file records the screen's instead.
  w.pixelsPerInchX = w.render.resolutionX > 0 ? w.render.resolutionX : kScreenPixelsPerInch;
  w.pixelsPerInchY = w.render.resolutionY > 0 ? w.render.resolutionY : kScreenPixelsPerInch;
  return w;
}

// On failure bytes keeps its earlier content, because it is assigned only after encoding has
// succeeded.
bool renderBitmap(const PwInk* ink, detail::BitmapLayout layout, std::vector<uint8_t>& bytes) {
  if (!ink) return false;
  const WriterSettings settings = writerSettings(ink);
  PwRaster* raster = detail::renderInk(ink, settings.render, false);
  if (!raster) return false;
  bool ok = true;
  try {
    bytes = detail::encodeBitmap(*raster, layout, ink->penColor, ink->backColor,
                                 settings.pixelsPerInchX, settings.pixelsPerInchY);
  } catch (const std::bad_alloc&) {
    // Caught here so that the raster is still freed when memory runs out during encoding.
    ok = false;
  }
  PwFreeRaster(raster);
  return ok;
}

int writeBitmapFile(const PwInk* ink, const char* path, detail::BitmapLayout layout) {
  std::vector<uint8_t> bytes;
  if (!renderBitmap(ink, layout, bytes)) return 0;
  PwFile* file = PwFileOpen(path, "wb");
  if (!file) return 0;
  const bool written = PwFileWrite(file, bytes.data(), 1, bytes.size()) == bytes.size();
  // A separate statement, so the file is closed after a short write too. The result of closing
  // counts because buffered data may reach the disk only then.
  const bool closed = PwFileClose(file) == 0;
  return written && closed ? 1 : 0;
}

}  // namespace

namespace detail {

std::vector<uint8_t> encodeBitmap(const PwRaster& raster, BitmapLayout layout, int32_t penColor,
                                  int32_t backColor, int32_t pixelsPerInchX,
                                  int32_t pixelsPerInchY) {
  const bool fourBits = layout == BitmapLayout::Core4;
  // BMP rows fill whole 32-bit units. With 13 raster bytes per row, one-bit rows are padded to 16;
  // in four-bit form each raster byte becomes 4, giving 52, which needs no padding.
  const uint32_t rowLength = fourBits ? 4u * static_cast<uint32_t>(raster.bytesPerRow)
                                      : (static_cast<uint32_t>(raster.bytesPerRow) + 3u) & ~3u;
  const uint32_t pixelBytes = rowLength * static_cast<uint32_t>(raster.height);
  // The pixel offset is the 14-byte file header plus the info header plus the colour table: 14 +
  // 40 + 2 * 4 = 62, 14 + 12 + 16 * 3 = 74 and 14 + 12 + 2 * 3 = 32. It must match the bytes
  // written below.
  const uint32_t offset = layout == BitmapLayout::Info1 ? 62 : fourBits ? 74 : 32;
  const Rgb pen = colorOr(penColor, {0, 0, 0});
  const Rgb back = colorOr(backColor, {255, 255, 255});

  std::vector<uint8_t> out;
  out.reserve(offset + pixelBytes);
  Bytes b(out);
  b.u8('B');
  b.u8('M');
  b.u32(offset + pixelBytes);
  b.u16(0);
  b.u16(0);
  b.u32(offset);
  if (layout == BitmapLayout::Info1) {
    b.u32(40);
    b.u32(static_cast<uint32_t>(raster.width));
    b.u32(static_cast<uint32_t>(raster.height));
    b.u16(1);
    b.u16(1);
    b.u32(0);
    b.u32(pixelBytes);
    // Converts pixels per inch to the pixels per metre this header stores: 300 gives 11811, with
    // the fraction dropped.
    b.u32(static_cast<uint32_t>(static_cast<int64_t>(pixelsPerInchX) * 10000 / 254));
    b.u32(static_cast<uint32_t>(static_cast<int64_t>(pixelsPerInchY) * 10000 / 254));
    b.u32(0);
    b.u32(0);
    b.bgr(pen);
    // Colour entries take four bytes with the long header, hence the zero after each; the short
    // header's entries take three.
    b.u8(0);
    b.bgr(back);
    b.u8(0);
  } else {
    b.u32(12);
    b.u16(static_cast<uint32_t>(raster.width));
    b.u16(static_cast<uint32_t>(raster.height));
    b.u16(1);
    b.u16(fourBits ? 4 : 1);
    b.bgr(pen);
    b.bgr(back);
    if (fourBits)
      for (int i = 2; i < 16; ++i) b.bgr(kPalette16[i]);
  }
  // Rows bottom first; ink pixels 0, background 1.
  const size_t header = out.size();
  // Filling with ones makes the row padding of the one-bit layouts read as background.
  out.resize(header + pixelBytes, 0xFF);
  uint8_t* dst = out.data() + header;
  for (int32_t row = raster.height; row-- > 0; dst += rowLength) {
    const uint8_t* src = raster.pixels + static_cast<size_t>(row) * raster.bytesPerRow;
    for (int32_t i = 0; i < raster.bytesPerRow; ++i) {
      // The raster has ink as 1, while colour 0 is the pen, so the bits are flipped.
      const uint8_t inverted = static_cast<uint8_t>(~src[i]);
      if (!fourBits) {
        dst[i] = inverted;
        continue;
      }
      for (int k = 0; k < 4; ++k) {  // two pixels a byte, the left one in the high nibble
        const int bit = 7 - 2 * k;
        // For example, inverted 0xB1 (10110001) spreads to 0x10, 0x11, 0x00, 0x01. Only colours 0
        // and 1 are ever used by pixels.
        dst[4 * i + k] =
            static_cast<uint8_t>(((inverted >> bit) & 1) << 4 | ((inverted >> (bit - 1)) & 1));
      }
    }
  }
  return out;
}

}  // namespace detail

void PwSetInkBitmapFormat(int format) { bitmapFormat = format; }
int PwGetInkBitmapFormat() { return bitmapFormat; }

int PwSaveInkBitmap(const PwInk* ink, const char* path) {
  // Any stored format other than kBitmapInfo selects the short header.
  return bitmapFormat == kBitmapInfo ? PwWriteInkBitmapInfo(ink, path)
                                     : PwWriteInkBitmapCore(ink, path);
}

int PwWriteInkBitmapCore(const PwInk* ink, const char* path) {
  return writeBitmapFile(ink, path, detail::BitmapLayout::Core1);
}

int PwWriteInkBitmapInfo(const PwInk* ink, const char* path) {
  return writeBitmapFile(ink, path, detail::BitmapLayout::Info1);
}

int PwWriteInkBitmap16(const PwInk* ink, const char* path) {
  return writeBitmapFile(ink, path, detail::BitmapLayout::Core4);
}

// Returns the image size, or 0 on failure, in the long-header layout. With a non-null *block and a
// nonzero size it fills the caller's memory; otherwise it allocates with malloc, and the caller
// must release the result with free.
uint32_t PwStoreInkBitmap(const PwInk* ink, uint8_t** block, uint32_t size) {
  if (!block) return 0;
  std::vector<uint8_t> bytes;
  if (!renderBitmap(ink, detail::BitmapLayout::Info1, bytes)) return 0;
  if (*block && size) {
    // Too small a buffer is left untouched, and the size it would need is not reported.
    if (size < bytes.size()) return 0;
    std::memcpy(*block, bytes.data(), bytes.size());
    return static_cast<uint32_t>(bytes.size());
  }
  // Reached with size 0 even if *block is not null; the old pointer is then replaced without being
  // freed.
  auto* mine = static_cast<uint8_t*>(std::malloc(bytes.size()));
  if (!mine) return 0;
  std::memcpy(mine, bytes.data(), bytes.size());
  *block = mine;
  return static_cast<uint32_t>(bytes.size());
}

}  // namespace penware
