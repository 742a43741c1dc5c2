/*
 * Turns drawing calls into the form the connected model takes. Models 1500 and 3000 get packets
 * through send, while model 2000 gets byte commands between PwBeginByteCommand and
 * PwEndByteCommand. Where a function checks the model, an unsuitable one gets 0 and nothing is
 * sent. Clipping and the display size come from the geometry in the shared state, so a pad must
 * have been recognised first. The file functions load a bitmap and hand its rows to the function
 * that takes an image from memory.
 */
#include "pinpad/penware/display/pw_display.h"

#include "pinpad/penware/commands/pw_framing.h"
#include "pinpad/penware/commands/pw_state.h"
#include "pinpad/penware/link/pw_link.h"
#include "pinpad/penware/protocol/display_wire.h"

namespace penware {

namespace {

using detail::State;

int32_t model() { return State().model; }
bool packetDisplay() { return model() == kModel1500 || model() == kModel3000; }

int send(uint16_t code, std::span<const uint8_t> payload = {}) {
  return detail::SendPacket(code, payload, true);
}

// A model-2000 byte command with pen input held; its echo is read but does not decide.
int byteCommand2000(uint8_t command, std::span<const uint8_t> data) {
  PwBeginByteCommand();
  PwByteCommandData(command, data.data(), static_cast<uint32_t>(data.size()));
  PwEndByteCommand();
  return 1;
}

int shape(uint16_t code, ClipKind kind, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!packetDisplay()) return 0;
  const auto& g = State().geometry;
  const ClipBox c = ClipToDisplay(kind, {x, y, w, h}, g.displayWidth, g.displayHeight);
  Payload p;
  // A line goes out as two end points, a box as a corner and a size. The line from 132,150 to
  // 199,150 arrives here with w 67 and h 0, and is sent as 132, 150, 199, 150.
  if (kind == ClipKind::Line)
    p.u16(static_cast<uint16_t>(c.x))
        .u16(static_cast<uint16_t>(c.y))
        .u16(static_cast<uint16_t>(c.x + c.w))
        .u16(static_cast<uint16_t>(c.y + c.h));
  else
    p.u16(static_cast<uint16_t>(c.x))
        .u16(static_cast<uint16_t>(c.y))
        .u16(static_cast<uint16_t>(c.w))
        .u16(static_cast<uint16_t>(c.h));
  return send(code, p);
}

// An image may be longer than its size needs, so callers cut it with first(). A size that packs to
// 0 bytes is refused; 16 by 8 pixels need 16 bytes.
bool holds(std::span<const uint8_t> image, int64_t width, int64_t height) {
  const uint64_t n = PackedImageBytes(width, height);
  return n > 0 && image.size() >= n;
}

}  // namespace

int PwClearDisplay() {
  if (packetDisplay()) return send(0x3240);
  if (model() == kModel2000) return byteCommand2000(byte_cmd::kClearDisplay, {});
  return 0;
}

int PwDrawText(uint16_t x, uint16_t y, std::string_view text) {
  const auto bytes = AsBytes(text);
  // Longer text is cut without notice at 65520 bytes, which with the three words in front of it
  // still fits a 16-bit length.
  return PwDrawTextN(x, y, bytes.data(),
                     static_cast<uint16_t>(std::min<size_t>(bytes.size(), 0xFFF0)));
}

int PwDrawTextN(uint16_t x, uint16_t y, const uint8_t* bytes, uint16_t count) {
  if (!bytes && count) return 0;
  const std::span<const uint8_t> text(bytes, count);
  if (packetDisplay()) return send(0x3280, Payload().u16(x).u16(y).u16(count).raw(text));
  if (model() == kModel2000)
    return byteCommand2000(byte_cmd::kDisplayBlock, TextBlock2000(x, y, State().font, text));
  return 0;
}

int PwDrawBitmap(int32_t x, int32_t y, int32_t width, int32_t height,
                 std::span<const uint8_t> image) {
  if (!holds(image, width, height)) return 0;
  if (model() == kModel3000) {
    const auto& g = State().geometry;
    // An 8 by 8 image at y 236 on a display 240 high keeps 4 rows. Its count becomes 4, and the
    // first 4 bytes are exactly those rows.
    const ClipBox c =
        ClipToDisplay(ClipKind::Bitmap, {x, y, width, height}, g.displayWidth, g.displayHeight);
    const uint64_t count = PackedImageBytes(c.w, c.h);
    // The five words before the image take 10 bytes of what a 16-bit length can hold.
    if (count > 0xFFFF - 10) return 0;
    return send(0x3290, Payload()
                            .u16(static_cast<uint16_t>(c.x))
                            .u16(static_cast<uint16_t>(c.y))
                            .u16(static_cast<uint16_t>(c.w))
                            .u16(static_cast<uint16_t>(c.h))
                            .u16(static_cast<uint16_t>(count))
                            .raw(image.first(count)));
  }
  // x and y are not used here: the block is placed at 0, 0 with the size of the full display.
  if (model() == kModel2000)
    return byteCommand2000(byte_cmd::kDisplayBlock,
                           ImageBlock2000(0, 0, kDisplay2000Width, kDisplay2000Height,
                                          image.first(PackedImageBytes(width, height))));
  return 0;
}

int PwDrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return shape(0x3243, ClipKind::Line, x1, y1, x2 - x1, y2 - y1);
}

int PwDrawRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  return shape(0x3250, ClipKind::Rect, x, y, width, height);
}

int PwFillRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  return shape(0x3251, ClipKind::FillRect, x, y, width, height);
}

// On model 3000 the font is remembered only if the packet went out. Model 1500 keeps the old one,
// and elsewhere the number is just stored; for model 2000 it travels inside the next text block.
uint8_t PwSetFont(uint8_t font) {
  auto& s = State();
  const uint8_t old = s.font;
  if (s.model == kModel3000) {
    if (send(0x3238, Payload().u8(font))) s.font = font;
  } else if (s.model != kModel1500) {
    s.font = font;
  }
  return old;
}

uint8_t PwGetFont() { return State().font; }
int32_t PwDisplayWidth() { return State().geometry.displayWidth; }
int32_t PwDisplayHeight() { return State().geometry.displayHeight; }

int PwShowIdleScreen() {
  if (model() == kModel3000) return send(0x32F0);
  if (model() == kModel2000) return byteCommand2000(byte_cmd::kIdleScreen, Bytes{2});
  return 0;
}

// This function and PwSetIdleImageSized call each other, but each does so for a different model,
// so the calls cannot go round in a circle.
int PwSetIdleImage(std::optional<std::span<const uint8_t>> image) {
  const auto& g = State().geometry;
  if (model() == kModel3000) {
    if (!image) return send(0x32F1);
    return PwSetIdleImageSized(g.displayWidth, g.displayHeight, *image);
  }
  if (model() != kModel2000) return 0;
  if (image && image->size() < kImage2000Bytes) return 0;
  Bytes data;
  if (!image) {
    data = {byte_cmd::kIdleScreen, 3};
  } else {
    // The byte after kIdleScreen picks the action: 1 stores the image that follows, 2 shows the
    // idle screen and 3 drops the image.
    data = {byte_cmd::kIdleScreen, 1};
    PutBytes(data, ImageBlock2000(0, 0, kDisplay2000Width, kDisplay2000Height,
                                  image->first(kImage2000Bytes)));
  }
  PwBeginByteCommand();
  // Written directly, unlike byteCommand2000, because the result depends on the whole block going
  // out. The echo is read only after a full write, and pen input is released either way.
  const bool sent = PwWrite(data.data(), static_cast<uint32_t>(data.size())) == data.size();
  if (sent) PwReadEcho(byte_cmd::kIdleScreen);
  PwEndByteCommand();
  return sent ? 1 : 0;
}

int PwSetIdleImageSized(int32_t width, int32_t height, std::span<const uint8_t> image) {
  if (model() == kModel2000)
    return width == kDisplay2000Width && height == kDisplay2000Height ? PwSetIdleImage(image) : 0;
  if (model() != kModel3000 || !holds(image, width, height)) return 0;
  const uint64_t count = PackedImageBytes(width, height);
  if (count > 0xFFFF - 6) return 0;
  return send(0x32F2, Payload()
                          .u16(static_cast<uint16_t>(width))
                          .u16(static_cast<uint16_t>(height))
                          .u16(static_cast<uint16_t>(count))
                          .raw(image.first(count)));
}

int PwDisplayOptionE8(int flag) {
  if (model() != kModel2000) return 0;
  State().optionE8 = flag != 0;
  return byteCommand2000(byte_cmd::kDisplayOptionE8, Bytes{static_cast<uint8_t>(flag ? 2 : 1)});
}

// The result tells only that the packet went out; the pad is not asked whether it holds the image.
int PwDisplayImage(uint16_t id, uint16_t x, uint16_t y) {
  return send(0x32A0, Payload().u16(id).u16(x).u16(y));
}

int PwStoreImage(uint16_t id, int32_t width, int32_t height, std::span<const uint8_t> image) {
  if (!holds(image, width, height)) return 0;
  const uint64_t count = PackedImageBytes(width, height);
  if (count > 0xFFFF - 8) return 0;
  if (!send(0x2050, Payload()
                        .u16(id)
                        .u16(static_cast<uint16_t>(width))
                        .u16(static_cast<uint16_t>(height))
                        .counted(image.first(count))))
    return 0;
  uint8_t answer = 0;
  // The pad has to confirm with a byte other than 0; silence counts as not stored.
  return PwReadByte(&answer) && answer != 0 ? 1 : 0;
}

// The result tells whether the pad answered, and *exists holds the answer: an image that is not
// there gives 1 with *exists at 0.
int PwImageExists(uint16_t id, uint8_t* exists) {
  if (!exists) return 0;
  detail::PenInputBracket bracket;
  return send(0x2032, Payload().u16(id)) && PwReadByte(exists) ? 1 : 0;
}

int PwDeleteImage(uint16_t id) {
  detail::PenInputBracket bracket;
  return send(0x2031, Payload().u16(id));
}

int PwGetFreeMemory(uint16_t* free) {
  if (!free) return 0;
  detail::PenInputBracket bracket;
  return send(0x2020) && PwGetWord(free) ? 1 : 0;
}

std::optional<MonoImage> PwLoadMonoBitmap(std::string_view path) {
  return LoadMonoBitmapFile(path);
}

int PwStoreImageFile(uint16_t id, std::string_view path) {
  const auto image = PwLoadMonoBitmap(path);
  return image ? PwStoreImage(id, image->width, image->height, image->rows) : 0;
}

int PwSetIdleImageFile(std::string_view path) {
  const auto image = PwLoadMonoBitmap(path);
  // Checked here because PwSetIdleImage takes no size and assumes the display's. A taller file
  // would have enough bytes to pass its length check and be cut.
  if (!image || image->width != PwDisplayWidth() || image->height != PwDisplayHeight()) return 0;
  return PwSetIdleImage(std::span<const uint8_t>(image->rows));
}

int PwDrawBitmapFile(int32_t x, int32_t y, std::string_view path) {
  const auto image = PwLoadMonoBitmap(path);
  return image ? PwDrawBitmap(x, y, image->width, image->height, image->rows) : 0;
}

}  // namespace penware
