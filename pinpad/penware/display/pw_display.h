#pragma once
// Drawing on the pad's one-bit display from the PenWare library: clear, text in one of the pad's
// own fonts, lines and boxes (cut to the display), full images, what the pad shows when idle, and
// the images kept in its memory. Images are packed: rows top first, ceil(width / 8)
// bytes a row, the leftmost pixel in the most significant bit. Functions return 1 when the
// command went out and 0 when it was refused (the model has no such command, an image smaller
// than its size says) or a write was short.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "pinpad/penware/protocol/mono_bitmap.h"

namespace penware {

int PwClearDisplay();
int PwDrawText(uint16_t x, uint16_t y, std::string_view text);
int PwDrawTextN(uint16_t x, uint16_t y, const uint8_t* bytes, uint16_t count);
// Model 3000: clipped to the display; model 2000: the whole 240 x 128 display.
int PwDrawBitmap(int32_t x, int32_t y, int32_t width, int32_t height,
                 std::span<const uint8_t> image);
int PwDrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int PwDrawRect(int32_t x, int32_t y, int32_t width, int32_t height);
int PwFillRect(int32_t x, int32_t y, int32_t width, int32_t height);
// The font in force before the call.
uint8_t PwSetFont(uint8_t font);
uint8_t PwGetFont();
int32_t PwDisplayWidth();
int32_t PwDisplayHeight();
int PwShowIdleScreen();
// The display-sized idle image, or none (nullopt) to drop it.
int PwSetIdleImage(std::optional<std::span<const uint8_t>> image);
int PwSetIdleImageSized(int32_t width, int32_t height, std::span<const uint8_t> image);
int PwDisplayOptionE8(int flag);
// Shows a stored image at x, y (0x32A0).
int PwDisplayImage(uint16_t id, uint16_t x, uint16_t y);

// Image memory of the command-set pads.
int PwStoreImage(uint16_t id, int32_t width, int32_t height, std::span<const uint8_t> image);
int PwImageExists(uint16_t id, uint8_t* exists);
int PwDeleteImage(uint16_t id);
int PwGetFreeMemory(uint16_t* free);

// 1-bit bitmap files (Windows paths).
std::optional<MonoImage> PwLoadMonoBitmap(std::string_view path);
int PwStoreImageFile(uint16_t id, std::string_view path);
// The file must have the display's size.
int PwSetIdleImageFile(std::string_view path);
int PwDrawBitmapFile(int32_t x, int32_t y, std::string_view path);

}  // namespace penware
