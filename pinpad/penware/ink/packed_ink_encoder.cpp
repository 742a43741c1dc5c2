// The packed ink stream: the encoder and the writers built on it.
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

// `x` and `y` are in stream units, that is ink units shifted right by `shift`. They advance with
// the steps written, so that the next move is measured from there.
struct Encoder {
  uint8_t kind = 0;  // current kind; 0 = no header written yet
  uint8_t flags = 0;
  int16_t x = 0;
  int16_t y = 0;
  int shift = 2;
};

// The low four bits hold a direction code that waits for a partner to share its byte; kWaiting
// says whether there is one. kPairMode is set together with kDeltaMode, not instead of it.
enum : uint8_t {
  kWaitCodeMask = 0x0F,
  kWaiting = 0x10,
  kDeltaMode = 0x20,
  kPairMode = 0x40,
};

thread_local Encoder enc;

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

void leavePairMode(ByteOut& out) {
  if (!inPair()) return;
  // A (0, 0) pair is under the limit of 10, so it ends pair mode without moving; delta mode goes
  // on.
  out.put(0x00);
  out.put(0x00);
  enc.flags &= static_cast<uint8_t>(~kPairMode);
}

// The inverse of kStepX and kStepY. The longer of |dx| and |dy| must be exactly 2: (2, 0) gives 6,
// (-1, -2) gives 11.
int stepCode(int dx, int dy) {
  if (dy == 2) return dx + 2;
  if (dy == -2) return 10 - dx;
  if (dx == -2) return dy + 14;
  return 6 - dy;  // dx == 2
}

int length8(int dx, int dy) { return std::max(std::abs(dx), std::abs(dy)); }

void encodeDirections(ByteOut& out, int16_t tx, int16_t ty) {
  int dx = wrap8(tx - enc.x), dy = wrap8(ty - enc.y);
  int l = length8(dx, dy);
  // A remainder of 1 is not sent. Because enc.x and enc.y advance by the steps written rather than
  // to the target, it counts towards the next point.
  while (l > 1) {
    int sx = dx, sy = dy;
    if (l > 2) {
      // Chooses a first step of length 2: (4, 0) is halved to (2, 0), while (3, 1) halves to (1,
      // 0), too short, so the larger part (2, 1) is used and (1, 0) is left.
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
      out.put(enc.flags & kWaitCodeMask);  // written alone; code 0 now waits
      enc.flags = static_cast<uint8_t>((enc.flags & ~kWaitCodeMask) | kWaiting);
    } else {
      // The waiting code goes in the low nibble, which the decoder steps first; two codes 6 make
      // 0x66.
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

void encodeDeltas(ByteOut& out, int16_t tx, int16_t ty) {
  int dx = wrap8(tx - enc.x), dy = wrap8(ty - enc.y);
  const int l = length8(dx, dy);
  if (l < 15 && !inPair()) {
    auto put = [&](int sx, int sy) {
      out.put((sy + 8) * 16 + (sx + 8));
      enc.x = wrap16(enc.x + sx);
      enc.y = wrap16(enc.y + sy);
    };
    // One nibble holds -7 to 7, so 8 to 14 is split: (10, 0) becomes (5, 0) twice, 0x8D 0x8D. Half
    // of 8 or more is at least 4, so the first byte does not take the decoder out of delta mode,
    // which ends below 4.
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

// With the kind back at 0 the next entry writes the header. The shift is kept, so encodeInk may
// set it before the reset.
void PwResetPackedEncoder() {
  enc.kind = 0;
  enc.flags = 0;
}

int PwEncodePackedPoint(const int16_t* px, const int16_t* py, const uint8_t* pkind, int* outCount,
                        uint8_t* outBytes) {
  uint8_t scratch[kPackedPointMaxBytes];
  if (!outBytes) outBytes = scratch;
  ByteOut out(outBytes);
  const uint8_t kind = pkind ? *pkind : kKindPoint;
  const int16_t tx = static_cast<int16_t>((px ? *px : 0) >> enc.shift);
  const int16_t ty = static_cast<int16_t>((py ? *py : 0) >> enc.shift);
  int result = 0;

  if (!(enc.kind & 0x80) || kind == 0xC5) {
    enc.flags = 0;
    out.put(0x11);
    out.put(0xC4);
    out.put(0xF2);
    out.put(kind);
    // Without the pen bit, a first entry that is already a point still differs from the current
    // kind and gets its pen-down below.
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
      // The header byte 0xC4 carries shift 1, which doubles start bytes on decoding, so a y of 100
      // goes out as 50.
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
    // The pen bit now agrees; what is left is a difference in the other bits. Going from 0xB0 to
    // 0xC0 takes a pen-up and then a kind change.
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
    // Moves of 0 or 1 units write nothing and leave enc.x and enc.y, so slow movement adds up
    // until it reaches 2.
    const int l = length8(wrap8(tx - enc.x), wrap8(ty - enc.y));
    if (l > 1) {
      // Lengths 2 to 4 use direction codes, but not while in delta mode, which lasts until a short
      // delta ends it.
      if (!inDelta() && l < 5) {
        encodeDirections(out, tx, ty);
      } else {
        if (!inDelta()) {
          if (waiting()) {
            // A nonzero code alone in a byte also switches the decoder to delta mode, which saves
            // the 0x10.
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

// Carries on from the encoder state of the last call, so PwResetPackedEncoder must come first for
// a new stream. One to three bytes left after the last full entry are ignored.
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
    // Coded bytes go back into the buffer only where the entries have been read; the rest wait, so
    // no unread entry is overwritten.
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
  std::copy(waitingBytes.begin(), waitingBytes.begin() + static_cast<std::ptrdiff_t>(n),
            buffer + write);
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

int PwWritePackedInkStream(PwInk* ink, std::FILE* stream) {
  if (!PwIsInkEditable(ink) || !stream) return 0;
  std::vector<uint8_t> bytes;
  if (!encodeInk(ink, bytes)) return 0;
  // One item of the whole size, so the result is 0 or 1, and an empty stream gives 0.
  return static_cast<int>(std::fwrite(bytes.data(), bytes.size(), 1, stream));
}

int PwWritePackedInkHandle(PwInk* ink, PwFile* file) {
  if (!PwIsInkEditable(ink) || !file) return 0;
  std::vector<uint8_t> bytes;
  if (!encodeInk(ink, bytes)) return 0;
  return static_cast<int>(PwFileWrite(file, bytes.data(), 1, bytes.size()));
}

int PwSavePackedInkFile(PwInk* ink, const char* path) {
  PwFile* file = PwFileOpen(path, "wb+");
  if (!file) return 0;
  int result = PwWritePackedInkHandle(ink, file);
  PwFileClose(file);
  return result;
}

}  // namespace penware
