// The packed ink stream: the decoder and the loaders built on it.
#include "pinpad/penware/ink/packed_ink.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "pinpad/penware/ink/ink_blob.h"
#include "pinpad/penware/ink/ink_io.h"
#include "pinpad/penware/ink/packed_ink_codes.h"

namespace penware {

namespace {

using namespace packed_codes;

// Byte counter values of the decoder.
enum : uint16_t {
  kExpectHeader = 0,
  kExpectXDivisor = 1,
  kExpectYDivisor = 2,
  kExpectKind = 3,
  kExpectFirstPenDown = 4,
  kExpectStartA = 5,
  kExpectStartB = 6,
  kExpectStartC = 7,
  kCommands = 8,
};

// Kept between calls because the decoder takes one byte at a time. Pair mode sits on top of delta
// mode: it is entered from there and `delta` stays set, so leaving pairs returns to delta.
struct Decoder {
  uint16_t counter = kExpectHeader;
  bool delta = false;
  bool pair = false;
  bool pairPending = false;
  uint8_t pairFirst = 0;
  bool kindAfterCommand = false;  // the kind byte follows a kind-change command
  int shift = 0;
  bool byteStarts = false;  // start layout 1: one byte per start coordinate
  int hx = 1;
  int hy = 1;
  int16_t x = 0;
  int16_t y = 0;
  uint8_t startA = 0;
  uint8_t startB = 0;
};

thread_local Decoder dec;

class PointSink {
 public:
  explicit PointSink(PwPackedPoint* points) : points_(points) {}
  // Scales the stream position to output units, dropping fractions: with hx = 68 and hy = 114,
  // (100, 50) gives 27300 / 68 = 401 and 22750 / 114 = 199. The divisors must be nonzero, which
  // the header states of PwDecodePackedByte see to.
  void position() {
    points_[n_].x = wrap16(dec.x * 273 / dec.hx);
    points_[n_].y = wrap16(dec.y * 455 / dec.hy);
    ++n_;
  }
  void raw(int16_t x, int16_t y) {
    points_[n_].x = x;
    points_[n_].y = y;
    ++n_;
  }
  void step(int code) {
    dec.x = wrap16(dec.x + kStepX[code]);
    dec.y = wrap16(dec.y + kStepY[code]);
    position();
  }
  void move(int dx, int dy) {
    dec.x = wrap16(dec.x + dx);
    dec.y = wrap16(dec.y + dy);
    position();
  }
  int count() const { return n_; }

 private:
  PwPackedPoint* points_;
  int n_ = 0;
};

// Moves the counter to the start bytes but leaves `delta` alone, so after the coordinates the
// commands go on in the mode that was current.
void penDown(uint8_t* kind) {
  *kind |= kPenBit;
  dec.counter = kExpectStartA;
}

void kindChange() {
  dec.counter = kExpectKind;
  dec.kindAfterCommand = true;
}

void decodeCommand(uint8_t byte, PointSink& out, uint8_t* kind) {
  const int low = byte & 0x0F, high = byte >> 4;
  // Pair mode is tested first since its bytes are plain signed numbers: a 0x09 here is a
  // difference of 9, not a pen-up.
  if (dec.pair) {
    if (!dec.pairPending) {
      dec.pairFirst = byte;
      dec.pairPending = true;
      return;
    }
    dec.pairPending = false;
    const int dx = wrap8(dec.pairFirst), dy = wrap8(byte);
    out.move(dx, dy);
    // A pair with both parts below 10 in size ends pair mode: (-10, 20) stays, (3, 1) goes back to
    // delta mode.
    if (std::max(std::abs(dx), std::abs(dy)) < 10) dec.pair = false;
    return;
  }
  if (dec.delta) {
    // The low nibble is dx + 8, the high one dy + 8, so 0x99 is (1, 1) and 0xF1 is (-7, 7).
    // Differences run from -7 to 7, which leaves zero nibbles free for steps and commands.
    if (low != 0 && high != 0) {
      const int dx = low - 8, dy = high - 8;
      out.move(dx, dy);
      if (std::max(std::abs(dx), std::abs(dy)) < 4) dec.delta = false;
    } else if (low == 0) {
      out.step(0);
      if (high != 0) {
        out.step(high);
        dec.delta = false;
      }
    } else {
      switch (byte) {
        case 0x01: dec.delta = false; break;
        case 0x08: penDown(kind); break;
        case 0x09: *kind &= static_cast<uint8_t>(~kPenBit); break;
        case 0x0A: kindChange(); break;
        case 0x0B:
          dec.pair = true;
          dec.pairPending = false;
          break;
        default: break;
      }
    }
    return;
  }
  // The low nibble is stepped first: 0x25 is code 5, then code 2.
  if (low != 0 && high != 0) {
    out.step(low);
    out.step(high);
  } else if (low != 0) {
    out.step(low);
    dec.delta = true;
  } else {
    switch (byte) {
      case 0x00: out.step(0); break;
      case 0x10: dec.delta = true; break;
      case 0x80: penDown(kind); break;
      case 0x90: *kind &= static_cast<uint8_t>(~kPenBit); break;
      case 0xA0: kindChange(); break;
      default: break;
    }
  }
}

// Loads bytes from `next` (which gives false at the end). `stopOnFailedAdd`: the memory
// variant fails when a point cannot be added.
template <typename Next>
int loadPacked(PwInk* ink, Next next, bool stopOnFailedAdd) {
  detail::clearForLoad(ink);
  // An earlier stream on this thread may have ended midway, so the counter must go back to the
  // header.
  PwResetPackedDecoder();
  uint8_t kind = 0;
  bool connected = false;
  uint8_t byte = 0;
  PwPackedPoint points[2];
  int failed = 0;
  while (!failed && next(&byte)) {
    int n = 0;
    // Other rejected bytes yield no points and are skipped, so data without a 0x11 loads as an
    // empty ink and succeeds.
    if (PwDecodePackedByte(byte, points, &n, &kind) == kPackedZeroDivisor) {
      failed = 1;
      break;
    }
    // Steps with the pen up move the decoder but add no points, and the next point then starts a
    // stroke. The kind is still 0 at the y divisor, so the (273, 455) point reported there is
    // dropped here too.
    if (!(kind & kPenBit)) {
      connected = false;
      continue;
    }
    for (int i = 0; i < n; ++i) {
      if (!detail::addPoint(ink, points[i].x, points[i].y, connected) && stopOnFailedAdd) {
        failed = 1;
        break;
      }
      connected = true;
    }
  }
  if (failed) return 0;
  ink->width = detail::mulDiv(ink->resolutionX, 375, 100);
  ink->height = detail::mulDiv(ink->resolutionY, 225, 100);
  // The mask clears the low four flag bits; bits 4 to 7 survive.
  ink->flags = static_cast<uint8_t>((ink->flags & ~0x0F) | kInkRescaled);
  return 1;
}

}  // namespace

// Resetting the counter is enough: the 0x11 byte replaces the rest of the state.
void PwResetPackedDecoder() { dec.counter = kExpectHeader; }

int PwDecodePackedByte(uint8_t byte, PwPackedPoint* points, int* pointCount, uint8_t* kind) {
  PwPackedPoint scratch[2];
  uint8_t scratchKind = 0;
  if (!points) points = scratch;
  if (!kind) kind = &scratchKind;
  PointSink out(points);
  int result = kPackedByteTaken;
  switch (dec.counter) {
    case kExpectHeader:
      if (byte != 0x11) {
        result = kPackedNotHeader;
        break;
      }
      dec = Decoder{};
      dec.counter = kExpectXDivisor;
      break;
    case kExpectXDivisor:
      if ((byte & 0x7F) == 0) {
        result = kPackedZeroDivisor;
        break;
      }
      dec.shift = byte >> 7;
      dec.hx = byte & 0x7F;
      dec.counter = kExpectYDivisor;
      break;
    case kExpectYDivisor:
      if ((byte & 0x7F) == 0) {
        result = kPackedZeroDivisor;
        break;
      }
      dec.byteStarts = (byte & 0x80) != 0;
      dec.hy = byte & 0x7F;
      out.raw(273, 455);
      dec.counter = kExpectKind;
      break;
    case kExpectKind:
      *kind = byte;
      dec.counter = dec.kindAfterCommand ? kCommands : kExpectFirstPenDown;
      dec.kindAfterCommand = false;
      break;
    case kExpectFirstPenDown:
      // Both pen-down codes are taken here, and the kind becomes 0xB0 whatever the kind byte said.
      if (byte != 0x80 && byte != 0x08) {
        result = kPackedNotPenDown;
        break;
      }
      *kind = kKindPoint;
      dec.counter = kExpectStartA;
      break;
    case kExpectStartA:
      dec.startA = byte;
      dec.counter = kExpectStartB;
      break;
    case kExpectStartB:
      if (dec.byteStarts) {
        // With shift 1, start bytes 0x32 and 0x19 become (100, 50).
        dec.x = wrap16(dec.startA << dec.shift);
        dec.y = wrap16(byte << dec.shift);
        out.position();
        dec.counter = kCommands;
      } else {
        dec.startB = byte;
        dec.counter = kExpectStartC;
      }
      break;
    case kExpectStartC:
      // x has 12 bits, A and the high nibble of B; y has the low nibble of B and then C. Bytes
      // 0x12 0x34 0x56 with shift 0 give x = 291, y = 1110.
      dec.x = wrap16((dec.startA << dec.shift) * 16 + ((dec.startB >> 4) << dec.shift));
      dec.y = wrap16((((dec.startB & 0x0F) * 256) << dec.shift) + (byte << dec.shift));
      out.position();
      dec.counter = kCommands;
      break;
    default: decodeCommand(byte, out, kind); break;
  }
  if (pointCount) *pointCount = out.count();
  return result;
}

int PwLoadPackedInk(PwInk* ink, const uint8_t* data, uint16_t length) {
  if (!ink || !data) {
    PwSetInkError(kInkErrorPacked);
    return 0;
  }
  uint16_t at = 0;
  auto next = [&](uint8_t* b) {
    if (at >= length) return false;
    *b = data[at++];
    return true;
  };
  if (!loadPacked(ink, next, true)) {
    PwSetInkError(kInkErrorPacked);
    return 0;
  }
  return 1;
}

namespace detail {

int loadPackedFrom(PwInk* ink, InkIo& io) {
  uint8_t buffer[256];
  size_t have = 0, at = 0, total = 0;
  bool tooLong = false;
  auto next = [&](uint8_t* b) {
    if (at == have) {
      have = io.read(buffer, sizeof buffer);
      at = 0;
      if (have == 0) return false;
      total += have;
      if (total > kMaxPackedSourceBytes) {
        tooLong = true;
        return false;
      }
    }
    *b = buffer[at++];
    return true;
  };
  int ok = loadPacked(ink, next, false);
  // loadPacked takes the refused chunk for a normal end and returns 1, so the limit needs its own
  // test, and the points already added are cleared.
  if (tooLong) {
    clearForLoad(ink);
    return 0;
  }
  return ok;
}

int packedEncodingShift(const PwInk* ink) {
  return static_cast<uint32_t>(ink->width) > 1024 ? 4 : 2;
}

}  // namespace detail

}  // namespace penware
