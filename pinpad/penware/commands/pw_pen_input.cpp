/*
 * Switches a pad's pen stream on and off and turns its bytes into a current pen point.
 * PwStartPenInput stores the notice and resumes the stream; PwReadPenPacket then feeds waiting
 * bytes to the assembler and updates State(), from which PwGetPenPoint answers. Suspending pauses
 * the reader before it talks to the pad, and resuming lifts the pause last, so command echoes are
 * not announced as pen data. The capture window is kept in the same state and applied either by
 * the pad or by PwReadPenPacket.
 */
#include "pinpad/penware/commands/pw_pen_input.h"

#include <algorithm>

#include "pinpad/penware/commands/pw_connect.h"
#include "pinpad/penware/commands/pw_framing.h"
#include "pinpad/penware/commands/pw_state.h"
#include "pinpad/penware/link/pw_link.h"

namespace penware {

namespace {

using detail::State;

// Bytes read away at most by one drain, and taken at most by one packet read: a pad that floods
// cannot keep either going.
constexpr size_t kDrainLimit = 64 * 1024;
constexpr size_t kPacketReadLimit = 4096;

void readAway() {
  uint8_t b;
  for (size_t n = 0; n < kDrainLimit && PwPollByte(&b); ++n) {
  }
}

uint8_t scaled(int32_t v, int32_t range, int32_t tablet) {
  // Multiplies in 64 bits and rounds down: 512 on a tablet 1024 wide gives 512 * 240 / 1024 = 120.
  // A tablet size of 0 gives 0 instead of a division by zero.
  return tablet > 0 ? static_cast<uint8_t>(static_cast<int64_t>(v) * range / tablet) : 0;
}

// Sends left, top, width and height as words plus a ninth byte of 0; the reset form is eight zero
// bytes.
int sendCaptureWindow3000(bool zeros) {
  const auto& s = State();
  Payload p;
  if (zeros) {
    p.u16(0).u16(0).u16(0).u16(0);
  } else {
    p.u16(static_cast<uint16_t>(s.captureLeft))
        .u16(static_cast<uint16_t>(s.captureTop))
        .u16(static_cast<uint16_t>(s.captureRight - s.captureLeft))
        .u16(static_cast<uint16_t>(s.captureBottom - s.captureTop))
        .u8(0);
  }
  return detail::SendPacket(0x3033, p, false);
}

}  // namespace

int PwStartPenInput(uint32_t window, uint32_t message, uint32_t wParam, uint32_t lParam) {
  auto& s = State();
  if (!s.connected) return 0;
  PwSetNotify(window, message, wParam, lParam);
  // When pen input is already on, a further call just replaces the notice.
  if (!s.penInputOn) {
    s.penInputOn = true;
    s.assembler.Reset();
    PwResumePenInput();
  }
  return 1;
}

void PwStopPenInput() {
  auto& s = State();
  if (!s.penInputOn) return;
  PwSuspendPenInput();
  s.penInputOn = false;
}

void PwFlushPenInput() {
  const bool on = State().penInputOn;
  // The pad is stopped first, so that packets it is still sending do not land behind the purge.
  if (on) PwSuspendPenInput();
  PwPurge();
  readAway();
  if (on) PwResumePenInput();
}

int PwPenInputOn() { return State().penInputOn ? 1 : 0; }

int PwSuspendPenInput() {
  PwPauseReader(1);
  // Waiting pen bytes must be gone before the byte command, which would take the first of them for
  // its echo.
  readAway();
  if (State().model == kModel3000) return detail::SendPacket(0x3040, {}, false);
  return PwByteCommand(byte_cmd::kPenOff);
}

int PwResumePenInput() {
  auto& s = State();
  int ok = 1;
  if (s.model == kModel3000) {
    ok = detail::SendPacket(0x3041, {}, false);
  } else {
    if (s.padFilters) {
      const auto& g = s.geometry;
      const uint8_t left = scaled(s.captureLeft, 240, g.tabletWidth);
      const uint8_t top = scaled(s.captureTop, 128, g.tabletHeight);
      // The width is the difference of the scaled corners: 512 and 768 become 120 and 180, so 60
      // is sent.
      const uint8_t rect[4] = {
          left, top, static_cast<uint8_t>(scaled(s.captureRight, 240, g.tabletWidth) - left),
          static_cast<uint8_t>(scaled(s.captureBottom, 128, g.tabletHeight) - top)};
      PwByteCommandData(byte_cmd::kCaptureWindow, rect, 4);
    }
    // The echo of pen on is the result returned; the option commands after it do not change it.
    ok = PwByteCommand(byte_cmd::kPenOn);
    if (s.penOption) PwByteCommand(byte_cmd::kPenOption);
    if (s.legacyOption) PwSetLegacyOption(1);
    // A partial packet from before the switch must not be joined to the first bytes of the new
    // stream.
    s.assembler.Reset();
  }
  PwStartReader();
  PwPauseReader(0);
  return ok;
}

int PwReadPenPacket() {
  auto& s = State();
  // Model 3000 sends coordinates in units of four, so a received 133 stands for 532.
  const bool times4 = s.model == kModel3000;
  uint8_t b = 0;
  PenSample p;
  for (size_t n = 0; n < kPacketReadLimit; ++n) {
    if (!PwPollByte(&b)) return 0;
    const auto r = s.assembler.Feed(b, times4, p);
    if (r == PenPacketAssembler::Result::NeedMore) continue;
    if (r == PenPacketAssembler::Result::BadCheck) {
      // Dropped; the packets behind it are still the customer's.
      s.lastError = kErrorBadPenPacket;
      continue;
    }
    // Points on the window's edges count as inside. Outside, just the pen-down bit is cleared: the
    // packet is still reported, as a lift at the last point inside.
    if (!s.padFilters && (p.x < s.captureLeft || p.x > s.captureRight || p.y < s.captureTop ||
                          p.y > s.captureBottom))
      p.status = static_cast<uint8_t>(p.status & ~kPenDownBit);
    // Needs the status of the packet before, so it must come ahead of the store to penStatus.
    s.newTouch = !(s.penStatus & kPenDownBit) && p.down();
    s.penStatus = p.status;
    // Moving the current point first makes the previous point equal to it below. A touch at 2000,
    // 2000 after one that ended at 412, 816 thus starts with both at 2000, 2000, not with a jump
    // from the old stroke.
    if (s.newTouch) {
      s.penX = p.x;
      s.penY = p.y;
    }
    if (p.down()) {
      s.previousX = s.penX;
      s.previousY = s.penY;
      s.penX = p.x;
      s.penY = p.y;
    }
    return 1;
  }
  return 0;
}

int PwGetPenPoint(int32_t* x, int32_t* y, int* notNewTouch) {
  const auto& s = State();
  if (x) *x = s.penX;
  if (y) *y = s.penY;
  if (notNewTouch) *notNewTouch = s.newTouch ? 0 : 1;
  return (s.penStatus & kPenDownBit) ? 1 : 0;
}

int PwSetCaptureWindow(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  auto& s = State();
  s.captureLeft = std::min(x1, x2);
  s.captureRight = std::max(x1, x2);
  s.captureTop = std::min(y1, y2);
  s.captureBottom = std::max(y1, y2);
  const auto& g = s.geometry;
  s.padFilters = s.model >= kModel2000 && s.captureLeft != 0 && s.captureTop != 0 &&
                 s.captureRight != g.tabletWidth - 1 && s.captureBottom != g.tabletHeight - 1;
  // Model 2000 gets its window together with pen on, so with pen input off it waits for the next
  // start. Model 3000 is sent the window at once, even when the library filters.
  if (s.model == kModel2000 && s.penInputOn) return PwResumePenInput();
  if (s.model == kModel3000) return sendCaptureWindow3000(false);
  return 1;
}

int PwResetCaptureWindow() {
  auto& s = State();
  s.captureLeft = s.captureTop = 0;
  s.captureRight = s.geometry.tabletWidth - 1;
  s.captureBottom = s.geometry.tabletHeight - 1;
  s.padFilters = false;
  if (s.model == kModel2000 && s.penInputOn) return PwResumePenInput();
  if (s.model == kModel3000) return sendCaptureWindow3000(true);
  return 1;
}

int PwGetCaptureWindow(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
  const auto& s = State();
  if (left) *left = s.captureLeft;
  if (top) *top = s.captureTop;
  if (right) *right = s.captureRight;
  if (bottom) *bottom = s.captureBottom;
  return s.padFilters ? 0 : 1;
}

int PwGetTabletGeometry(int32_t* width, int32_t* height, int32_t* resolutionX,
                        int32_t* resolutionY) {
  const auto& g = State().geometry;
  if (width) *width = g.tabletWidth;
  if (height) *height = g.tabletHeight;
  if (resolutionX) *resolutionX = g.tabletResX;
  if (resolutionY) *resolutionY = g.tabletResY;
  return 1;
}

int32_t PwTabletWidth() { return State().geometry.tabletWidth; }
int32_t PwTabletHeight() { return State().geometry.tabletHeight; }
int32_t PwTabletResolutionX() { return State().geometry.tabletResX; }
int32_t PwTabletResolutionY() { return State().geometry.tabletResY; }

int PwOptionC3On() {
  State().optionC3 = true;
  const int32_t m = State().model;
  return m == kModel100 || m == kModel1500 ? PwByteCommand(byte_cmd::kOptionC3On) : 1;
}

int PwOptionC3Off() {
  State().optionC3 = false;
  const int32_t m = State().model;
  return m == kModel100 || m == kModel1500 ? PwByteCommand(byte_cmd::kOptionC3Off) : 1;
}

int PwSetPenOption(int flag) {
  auto& s = State();
  const bool changed = s.penOption != (flag != 0);
  s.penOption = flag != 0;
  // The packet carries the flag inverted: 0 switches the option on.
  if (s.model == kModel3000) return detail::SendPacket(0x3031, Payload().u8(flag ? 0 : 1), false);
  // Older pads are sent the option right after pen on, so a change takes a restart of the stream;
  // with pen input off the stored flag is enough.
  if (changed && s.penInputOn) {
    PwSuspendPenInput();
    PwResumePenInput();
  }
  return 1;
}

int PwSetLegacyOption(int flag) {
  auto& s = State();
  if (s.model != kModel100 && s.model != kModel1500) return 0;
  if (flag) {
    uint8_t answer = 0;
    // Reads the echo itself instead of using PwByteCommand, so a silent pad costs one read
    // time-out and not 30 s. Without the right answer the flag stays off and later resumes leave
    // the option out.
    s.legacyOption = PwWriteByte(byte_cmd::kLegacyOption) && PwReadByte(&answer) &&
                     answer == byte_cmd::kLegacyOption;
    return s.legacyOption ? 1 : 0;
  }
  s.legacyOption = false;
  // No byte is sent for off as such: pen on and the pen option are repeated without the legacy
  // byte.
  if (s.penInputOn) {
    PwByteCommand(byte_cmd::kPenOn);
    if (s.penOption) PwByteCommand(byte_cmd::kPenOption);
  }
  return 1;
}

}  // namespace penware
