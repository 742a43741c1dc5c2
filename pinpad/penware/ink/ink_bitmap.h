#pragma once
// The captured signature as a Windows bitmap file: the ink rendered (ink_drawing.h) and written
// bottom row first, ink pixels as palette entry 0 (the pen colour), background as entry 1.
//
//   format 2 (default): 1 bpp, 12-byte header, 3-byte palette entries, pixels at offset 32
//   format 3:           1 bpp, 40-byte header with pixels per metre, pixels at offset 62
//   16 colours:         4 bpp, 12-byte header, 16 palette entries, pixels at offset 74
//
// Each writer renders with the render resolutions of ink_drawing.h, 0 read as the screen's and
// -1 as the ink's resolution x on both axes, without changing the settings themselves.
#include <cstdint>
#include <vector>

#include "pinpad/penware/ink/ink.h"
#include "pinpad/penware/ink/ink_drawing.h"

namespace penware {

inline constexpr int kBitmapCore = 2;
inline constexpr int kBitmapInfo = 3;

// Writes the selected format (3: the 40-byte header; anything else the 12-byte one); 1 or 0.
int PwSaveInkBitmap(const PwInk* ink, const char* path);
void PwSetInkBitmapFormat(int format);
int PwGetInkBitmapFormat();
int PwWriteInkBitmapCore(const PwInk* ink, const char* path);
int PwWriteInkBitmapInfo(const PwInk* ink, const char* path);
int PwWriteInkBitmap16(const PwInk* ink, const char* path);
// The 40-byte-header bitmap in memory; its length, or 0. With *block set and size non-zero the
// block is the caller's and must hold the whole bitmap; otherwise a block is allocated with
// std::malloc and handed to the caller, who frees it with std::free.
uint32_t PwStoreInkBitmap(const PwInk* ink, uint8_t** block, uint32_t size);

namespace detail {
enum class BitmapLayout { Core1, Info1, Core4 };
// The bytes of a bitmap file of the raster. `pixelsPerInchX/Y` go into the 40-byte header.
std::vector<uint8_t> encodeBitmap(const PwRaster& raster, BitmapLayout layout, int32_t penColor,
                                  int32_t backColor, int32_t pixelsPerInchX,
                                  int32_t pixelsPerInchY);
}  // namespace detail

}  // namespace penware
