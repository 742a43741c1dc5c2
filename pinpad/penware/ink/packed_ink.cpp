/*
 * Turns inks into a compact byte stream of pen movements and back. Loading feeds bytes one at a
 * time to PwDecodePackedByte and adds the points it reports; storing builds the marker form of the
 * ink, then PwEncodePackedInk packs it in place, point by point. Both sides run the same three
 * modes, direction codes, nibble deltas and signed byte pairs, and must switch at the same
 * thresholds, or every later byte is misread. Their state lives per thread, so a thread can work
 * on one stream per direction at a time, starting with a reset.
 */
#include "pinpad/penware/ink/packed_ink.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "pinpad/penware/ink/ink_blob.h"
#include "pinpad/penware/ink/ink_io.h"

namespace penware {

namespace {

// The two kinds below differ in this bit alone, so going from one to the other needs just a pen
// command and no kind byte.
constexpr uint8_t kPenBit = 0x10;
constexpr uint8_t kKindPenUp = 0xA0;
constexpr uint8_t kKindPoint = 0xB0;

// Direction codes: one step to a point on the border of the 5 x 5 square around the position.
constexpr int kStepX[16] = {-2, -1, 0, 1, 2, 2, 2, 2, 2, 1, 0, -1, -2, -2, -2, -2};
// Both tables are indexed by the code and must agree with stepCode: code 7 is (2, -1), code 12 is
// (-2, -2).
constexpr int kStepY[16] = {2, 2, 2, 2, 2, 1, 0, -1, -2, -2, -2, -2, -2, -1, 0, 1};

// Goes through the unsigned type so that a value out of range wraps round instead of depending on
// a signed conversion.
int16_t wrap16(int v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
int8_t wrap8(int v) { return static_cast<int8_t>(static_cast<uint8_t>(v)); }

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

// The mode flags nest: pair mode is entered from delta mode and leaves delta set, so ending it
// returns to deltas.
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

// x and y hold the position the decoder will have reached, in shifted units, not the last point
// asked for. Differences are taken from there, so rounding does not add up.
struct Encoder {
  uint8_t kind = 0;  // current kind; 0 = no header written yet
  uint8_t flags = 0;
  int16_t x = 0;
  int16_t y = 0;
  // Not touched by PwResetPackedEncoder, so it keeps the value of the last ink encoded on this
  // thread.
  int shift = 2;
};

// A direction code fills half a byte, so the first of two waits in the low four bits until its
// partner arrives. kWaiting is needed as well because 0 is a valid code.
enum : uint8_t {
  kWaitCodeMask = 0x0F,
  kWaiting = 0x10,
  kDeltaMode = 0x20,
  kPairMode = 0x40,
};

thread_local Decoder dec;
thread_local Encoder enc;

class PointSink {
 public:
  explicit PointSink(PwPackedPoint* points) : points_(points) {}
  // Scales the position so that (hx, hy) comes out as (273, 455). The stream position itself stays
  // unscaled, which keeps rounding out of later steps.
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

// Start coordinates follow in every mode. The delta flag is left alone, so commands after the
// start go on in the mode that was active before.
void penDown(uint8_t* kind) {
  *kind |= kPenBit;
  dec.counter = kExpectStartA;
}

// The mark sends the decoder back to commands after the kind byte, instead of waiting for the
// first pen-down as it does after the header.
void kindChange() {
  dec.counter = kExpectKind;
  dec.kindAfterCommand = true;
}

// One byte gives at most two points. Pair mode is tested first because delta is also set while it
// lasts. In direction mode commands have a zero low nibble, in delta mode a zero high nibble,
// which is why each command has two byte values, such as 0x80 and 0x08 for pen-down.
void decodeCommand(uint8_t byte, PointSink& out, uint8_t* kind) {
  const int low = byte & 0x0F, high = byte >> 4;
  if (dec.pair) {
    if (!dec.pairPending) {
      dec.pairFirst = byte;
      dec.pairPending = true;
      return;
    }
    dec.pairPending = false;
    const int dx = wrap8(dec.pairFirst), dy = wrap8(byte);
    out.move(dx, dy);
    // A short move ends pair mode; encodeDeltas uses the same limit of 10 and sends no command for
    // it.
    if (std::max(std::abs(dx), std::abs(dy)) < 10) dec.pair = false;
    return;
  }
  if (dec.delta) {
    if (low != 0 && high != 0) {
      // Nibbles 1 to 15 stand for -7 to 7, leaving 0 free to mark other bytes. 0x9B is dx = 3, dy
      // = 1, and being shorter than 4 it also ends delta mode.
      const int dx = low - 8, dy = high - 8;
      out.move(dx, dy);
      if (std::max(std::abs(dx), std::abs(dy)) < 4) dec.delta = false;
    } else if (low == 0) {
      // A zero low nibble is direction code 0 even in delta mode. The encoder depends on this when
      // code 0 is waiting after another code was written alone.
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
  if (low != 0 && high != 0) {
    out.step(low);
    out.step(high);
  } else if (low != 0) {
    // A code without a partner also switches to deltas, which saves the encoder a separate 0x10.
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
  // The ink is emptied before the first byte is read, so a failed load does not bring the old
  // points back.
  detail::clearForLoad(ink);
  PwResetPackedDecoder();
  uint8_t kind = 0;
  bool connected = false;
  uint8_t byte = 0;
  PwPackedPoint points[2];
  int failed = 0;
  while (!failed && next(&byte)) {
    int n = 0;
    // Other complaints only skip the byte: the decoder stays where it was, so bytes ahead of the
    // 0x11 header are passed over.
    if (PwDecodePackedByte(byte, points, &n, &kind) == kPackedZeroDivisor) {
      failed = 1;
      break;
    }
    // Besides ending a stroke, this drops the scale point reported with the header, since kind is
    // still 0 at that time.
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
  // The size follows from the resolution, not from the stream: 200 in both directions gives 750 by
  // 450.
  ink->width = detail::mulDiv(ink->resolutionX, 375, 100);
  ink->height = detail::mulDiv(ink->resolutionY, 225, 100);
  ink->flags = static_cast<uint8_t>((ink->flags & ~0x0F) | kInkRescaled);
  return 1;
}

// Encoded bytes of one entry.
class ByteOut {
 public:
  explicit ByteOut(uint8_t* out) : out_(out) {}
  void put(int b) { out_[n_++] = static_cast<uint8_t>(b); }
  int count() const { return n_; }

 private:
  uint8_t* out_;
  int n_ = 0;
};

bool waiting() { return (enc.flags & kWaiting) != 0; }
bool inDelta() { return (enc.flags & kDeltaMode) != 0; }
bool inPair() { return (enc.flags & kPairMode) != 0; }

// Writes the waiting code as a byte of its own (the decoder steps and switches to delta mode)
// followed by `command`.
void flushWaitingThen(ByteOut& out, int command) {
  out.put(enc.flags & kWaitCodeMask);
  out.put(command);
  enc.flags = static_cast<uint8_t>((enc.flags & ~(kWaiting | kWaitCodeMask)) | kDeltaMode);
}

// A zero pair is shorter than 10, so the decoder leaves pair mode too and reads the next byte as a
// delta-mode command.
void leavePairMode(ByteOut& out) {
  if (!inPair()) return;
  out.put(0x00);
  out.put(0x00);
  enc.flags &= static_cast<uint8_t>(~kPairMode);
}

// Inverse of the step tables; one of dx and dy must be 2 or -2 and neither may be larger. (2, -1)
// gives 6 + 1 = 7.
int stepCode(int dx, int dy) {
  if (dy == 2) return dx + 2;
  if (dy == -2) return 10 - dx;
  if (dx == -2) return dy + 14;
  return 6 - dy;  // dx == 2
}

int length8(int dx, int dy) { return std::max(std::abs(dx), std::abs(dy)); }

// Splits a distance of 2 to 4 into border steps. A remainder of 1 is not sent but stays in the
// difference for the next point.
void encodeDirections(ByteOut& out, int16_t tx, int16_t ty) {
  int dx = wrap8(tx - enc.x), dy = wrap8(ty - enc.y);
  int l = length8(dx, dy);
  while (l > 1) {
    int sx = dx, sy = dy;
    if (l > 2) {
      // For dx = 4 the half is 2 and serves as the step. For dx = 3 the half is 1, too short for
      // the border, so the larger part, 2, is used.
      const int hx = dx / 2, hy = dy / 2;
      if (length8(hx, hy) == 2) {
        sx = hx;
        sy = hy;
      } else {
        sx = dx - hx;
        sy = dy - hy;
      }
    }
    const int code = stepCode(sx, sy);
    if (!waiting()) {
      if (code == 0)
        out.put(0x00);
      else
        enc.flags = static_cast<uint8_t>((enc.flags & ~kWaitCodeMask) | kWaiting | code);
    } else if (code == 0) {
      // The byte written alone puts the decoder in delta mode, unless it was 0 and the decoder was
      // there already. The waiting 0 then goes out as a low nibble, which delta mode reads as a
      // step; a nonzero partner in the high nibble ends that mode again.
      out.put(enc.flags & kWaitCodeMask);  // written alone; code 0 now waits
      enc.flags = static_cast<uint8_t>((enc.flags & ~kWaitCodeMask) | kWaiting);
    } else {
      out.put(code * 16 + (enc.flags & kWaitCodeMask));
      enc.flags &= static_cast<uint8_t>(~(kWaiting | kWaitCodeMask));
    }
    enc.x = wrap16(enc.x + sx);
    enc.y = wrap16(enc.y + sy);
    dx = wrap8(tx - enc.x);
    dy = wrap8(ty - enc.y);
    l = length8(dx, dy);
  }
}

// Called with delta mode already on at both ends.
void encodeDeltas(ByteOut& out, int16_t tx, int16_t ty) {
  int dx = wrap8(tx - enc.x), dy = wrap8(ty - enc.y);
  const int l = length8(dx, dy);
  if (l < 15 && !inPair()) {
    auto put = [&](int sx, int sy) {
      out.put((sy + 8) * 16 + (sx + 8));
      enc.x = wrap16(enc.x + sx);
      enc.y = wrap16(enc.y + sy);
    };
    // Distances of 8 to 14 are halved to fit the nibbles. The longer half is at least 4, so the
    // decoder does not drop out of delta mode between the two bytes.
    if (l > 7) {
      put(dx / 2, dy / 2);
      dx = wrap8(tx - enc.x);
      dy = wrap8(ty - enc.y);
    }
    put(dx, dy);
    if (length8(dx, dy) < 4) enc.flags &= static_cast<uint8_t>(~kDeltaMode);
    return;
  }
  if (!inPair()) {
    out.put(0x0B);
    enc.flags |= kPairMode;
  }
  out.put(static_cast<uint8_t>(dx));
  out.put(static_cast<uint8_t>(dy));
  enc.x = wrap16(enc.x + dx);
  enc.y = wrap16(enc.y + dy);
  if (l < 10) enc.flags &= static_cast<uint8_t>(~kPairMode);
}

}  // namespace

// Resetting the counter is enough, because the header byte clears the rest of the state.
void PwResetPackedDecoder() { dec.counter = kExpectHeader; }

// Feeds one byte to the decoder. A refused byte leaves the state as it was. points needs room for
// two entries, and pointCount is set even when the byte yields none.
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
      // Refused because every position is divided by this value.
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
        // Single-byte starts carry half the precision when shift is 1: byte 100 becomes 200.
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
      // Three bytes hold two 12-bit values. With shift 0, 0x12 0x34 0x56 gives x = 0x123 and y =
      // 0x456.
      dec.x = wrap16((dec.startA << dec.shift) * 16 + ((dec.startB >> 4) << dec.shift));
      dec.y = wrap16((((dec.startB & 0x0F) * 256) << dec.shift) + (byte << dec.shift));
      out.position();
      dec.counter = kCommands;
      break;
    default:
      decodeCommand(byte, out, kind);
      break;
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

// A full ink does not fail this variant; points that cannot be added are dropped and reading goes
// on.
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
        // Ending the input looks like a normal finish to loadPacked, so this flag is what makes
        // the caller discard the ink.
        tooLong = true;
        return false;
      }
    }
    *b = buffer[at++];
    return true;
  };
  int ok = loadPacked(ink, next, false);
  if (tooLong) {
    clearForLoad(ink);
    return 0;
  }
  return ok;
}

// Widths up to 1024 are packed in units of 4, larger ones in units of 16. The unsigned comparison
// puts a negative width among the large ones.
int packedEncodingShift(const PwInk* ink) {
  return static_cast<uint32_t>(ink->width) > 1024 ? 4 : 2;
}

}  // namespace detail

void PwResetPackedEncoder() {
  enc.kind = 0;
  enc.flags = 0;
}

// Appends the bytes for one point to outBytes, which needs kPackedPointMaxBytes. A code left
// waiting is not counted; it comes out with a later call.
int PwEncodePackedPoint(const int16_t* px, const int16_t* py, const uint8_t* pkind, int* outCount,
                        uint8_t* outBytes) {
  uint8_t scratch[kPackedPointMaxBytes];
  if (!outBytes) outBytes = scratch;
  ByteOut out(outBytes);
  const uint8_t kind = pkind ? *pkind : kKindPoint;
  const int16_t tx = static_cast<int16_t>((px ? *px : 0) >> enc.shift);
  const int16_t ty = static_cast<int16_t>((py ? *py : 0) >> enc.shift);
  int result = 0;

  // The header holds divisors 68 and 114, so decoded units are about 4 (273 / 68 and 455 / 114).
  // Its top bits select shift 1 and single-byte starts, matching the tx >> 1 and ty >> 1 written
  // below. Clearing the pen bit in enc.kind makes a first pen-down point emit its start next.
  if (!(enc.kind & 0x80) || kind == 0xC5) {
    enc.flags = 0;
    out.put(0x11);
    out.put(0xC4);
    out.put(0xF2);
    out.put(kind);
    enc.kind = static_cast<uint8_t>(kind & ~kPenBit);
  }
  if (kind != enc.kind) {
    const bool down = (kind & kPenBit) != 0, wasDown = (enc.kind & kPenBit) != 0;
    if (down && !wasDown) {
      if (waiting()) {
        if (outCount) *outCount = out.count();
        return 1;
      }
      out.put(inDelta() ? 0x08 : 0x80);
      enc.x = tx;
      enc.y = ty;
      out.put(static_cast<uint8_t>(tx >> 1));
      out.put(static_cast<uint8_t>(ty >> 1));
      enc.kind |= kPenBit;
    } else if (!down && wasDown) {
      if (waiting()) {
        flushWaitingThen(out, 0x09);
      } else {
        leavePairMode(out);
        out.put(inDelta() ? 0x09 : 0x90);
      }
      enc.kind &= static_cast<uint8_t>(~kPenBit);
    }
    if (kind != enc.kind) {
      if (waiting()) {
        flushWaitingThen(out, 0x0A);
      } else {
        leavePairMode(out);  // a pair pending in the decoder would swallow the command
        out.put(inDelta() ? 0x0A : 0xA0);
      }
      out.put(kind);
      enc.kind = kind;
    }
  }
  if (kind & kPenBit) {
    const int l = length8(wrap8(tx - enc.x), wrap8(ty - enc.y));
    // A move of one unit or less writes nothing and leaves enc.x and enc.y behind, so slow
    // movement is sent once it has added up to 2.
    if (l > 1) {
      if (!inDelta() && l < 5) {
        encodeDirections(out, tx, ty);
      } else {
        if (!inDelta()) {
          if (waiting()) {
            // Writing the code alone already switches the decoder to deltas, so no 0x10 is needed.
            out.put(enc.flags & kWaitCodeMask);
            enc.flags &= static_cast<uint8_t>(~(kWaiting | kWaitCodeMask));
          } else {
            out.put(0x10);
          }
          enc.flags |= kDeltaMode;
        }
        encodeDeltas(out, tx, ty);
      }
    }
  }
  if (outCount) *outCount = out.count();
  return result;
}

// Packs marker-form data over itself; length is the byte count on entry and on return. Encoder
// state is taken as found, so reset it first. Fewer than four bytes at the end are ignored, and
// 255 reports output that did not fit.
int PwEncodePackedInk(int16_t* length, uint8_t* buffer) {
  if (!length) return 0;
  if (*length <= 0 || !buffer) {
    *length = 0;
    return 0;
  }
  const size_t size = static_cast<size_t>(*length);
  size_t read = 0, write = 0;
  std::vector<uint8_t> waitingBytes;
  int result = 0;
  uint8_t bytes[kPackedPointMaxBytes];
  while (read + 4 <= size) {
    const uint16_t wx = static_cast<uint16_t>(buffer[read] | (buffer[read + 1] << 8));
    const uint16_t wy = static_cast<uint16_t>(buffer[read + 2] | (buffer[read + 3] << 8));
    read += 4;
    const bool marker = wx == kBlobMarker && wy == kBlobMarker;
    const int16_t x = static_cast<int16_t>(wx), y = static_cast<int16_t>(wy);
    const uint8_t kind = marker ? kKindPenUp : kKindPoint;
    int n = 0;
    PwEncodePackedPoint(&x, &y, &kind, &n, bytes);
    waitingBytes.insert(waitingBytes.end(), bytes, bytes + n);
    // Output may only overwrite input already read. A first point takes 7 bytes for 4 read, so it
    // is held back until the reading position has moved far enough ahead.
    if (write + waitingBytes.size() <= read) {
      std::copy(waitingBytes.begin(), waitingBytes.end(), buffer + write);
      write += waitingBytes.size();
      waitingBytes.clear();
    } else if (waitingBytes.size() > 100) {
      result = 255;
      break;
    }
  }
  // The rest of the waiting bytes, never beyond the buffer.
  const size_t n = std::min(waitingBytes.size(), size - write);
  std::copy(waitingBytes.begin(), waitingBytes.begin() + static_cast<std::ptrdiff_t>(n), buffer + write);
  write += n;
  if (n < waitingBytes.size()) result = 255;
  *length = static_cast<int16_t>(write);
  return result;
}

namespace {

// The packed stream of an ink, or false when memory runs out.
bool encodeInk(const PwInk* ink, std::vector<uint8_t>& stream) {
  try {
    stream = detail::buildMarkerForm(ink);
  } catch (const std::bad_alloc&) {
    return false;
  }
  enc.shift = detail::packedEncodingShift(ink);
  PwResetPackedEncoder();
  // The marker form is limited to 32767 bytes; a larger ink gives an empty stream.
  int16_t length = stream.size() > 32767 ? 0 : static_cast<int16_t>(stream.size());
  PwEncodePackedInk(&length, stream.data());
  stream.resize(static_cast<size_t>(length));
  return true;
}

}  // namespace

// Writes either the whole stream or nothing. A result of 0 with kInkErrorNone means the stream
// itself was empty.
uint16_t PwStorePackedInk(PwInk* ink, uint8_t* buffer, uint16_t bufferSize) {
  if (!buffer) {
    PwSetInkError(kInkErrorNoBuffer);
    return 0;
  }
  if (!ink) {
    PwSetInkError(kInkErrorNoInk);
    return 0;
  }
  if (!PwIsInkEditable(ink)) {
    PwSetInkError(kInkErrorBadType);
    return 0;
  }
  std::vector<uint8_t> stream;
  if (!encodeInk(ink, stream)) {
    PwSetInkError(kInkErrorNoMemory);
    return 0;
  }
  if (stream.size() > bufferSize) {
    PwSetInkError(kInkErrorTooSmall);
    return 0;
  }
  std::copy(stream.begin(), stream.end(), buffer);
  PwSetInkError(kInkErrorNone);
  return static_cast<uint16_t>(stream.size());
}

// The stream is written as one item, so success gives 1 and not the number of bytes.
int PwWritePackedInkStream(PwInk* ink, std::FILE* stream) {
  if (!PwIsInkEditable(ink) || !stream) return 0;
  std::vector<uint8_t> bytes;
  if (!encodeInk(ink, bytes)) return 0;
  return static_cast<int>(std::fwrite(bytes.data(), bytes.size(), 1, stream));
}

// Here the items are single bytes, so unlike the stdio variant the result is a byte count.
int PwWritePackedInkHandle(PwInk* ink, PwFile* file) {
  if (!PwIsInkEditable(ink) || !file) return 0;
  std::vector<uint8_t> bytes;
  if (!encodeInk(ink, bytes)) return 0;
  return static_cast<int>(PwFileWrite(file, bytes.data(), 1, bytes.size()));
}

// Passes on the result of the handle variant, and closes the file whether or not the write
// succeeded.
int PwSavePackedInkFile(PwInk* ink, const char* path) {
  PwFile* file = PwFileOpen(path, "wb+");
  if (!file) return 0;
  int result = PwWritePackedInkHandle(ink, file);
  PwFileClose(file);
  return result;
}

}  // namespace penware
